#pragma once

#include <QString>

namespace redeem::hostfiles {

// The tick of the accounting-link box remembered per window in "Bill.ini"
// (section = window name, key "acc_check").
class AccountingLinkChoice {
  public:
    AccountingLinkChoice(const QString &hostDirectory, const QString &windowName);
    // False when the file, section or key is missing or not a number.
    bool read() const;
    // Raises an Error when the file cannot be written; the file stays as it was.
    void write(bool ticked) const;

  private:
    QString path_;
    QString windowName_;
};

} // namespace redeem::hostfiles
