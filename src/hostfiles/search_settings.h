#pragma once

#include <QString>

#include <optional>

namespace redeem::hostfiles {

// The last field, match mode and text of the search dialog, kept per table
// in "Search.ini" (section = table name, keys "Combo", "Radio", "Edit").
class SearchSettings {
  public:
    struct Values {
        int combo = 0;
        int radio = 0;
        QString edit;
    };

    SearchSettings(const QString &hostDirectory, const QString &tableName);

    // Nothing when the file does not exist; otherwise the section's keys,
    // each missing or unreadable one at its default, read as written.
    std::optional<Values> read() const;
    // The three keys in one change of the file. Raises an Error naming the
    // file when it cannot be written, or when the text cannot be stored in
    // it; the section then keeps all three old values.
    void write(const Values &values) const;

  private:
    QString path_;
    QString tableName_;
};

} // namespace redeem::hostfiles
