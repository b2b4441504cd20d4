#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace redeem::data {

class RecordSet;

// The record whose calculated fields are being worked out, as the
// calculation handler of a record set sees it: its own number and fields,
// whatever record the set's cursor stands on.
class CalculatedRecord {
  public:
    // The 1-based position of this record in the set.
    int recordNumber() const { return row_ + 1; }
    // Any field of this record; a calculated one holds what this calculation
    // has set so far, null before.
    QVariant value(const QString &fieldName) const;
    // Sets a calculated field of this record; other fields cannot be set here.
    void setValue(const QString &fieldName, const QVariant &value);

  private:
    friend class RecordSet;
    CalculatedRecord(const RecordSet &set, int row, QList<QVariant> &calculated)
        : set_(set), row_(row), calculated_(calculated)
    {
    }
    const RecordSet &set_;
    int row_;
    QList<QVariant> &calculated_;
};

} // namespace redeem::data
