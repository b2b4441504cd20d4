// Reading fields of a record set, calculated fields included.

#include "platform/data/record_set.h"

#include "platform/data/field_value.h"

#include <algorithm>

namespace redeem::data {

// Gives an invalid QVariant, not an error, for a row or field out of range. So on an empty set,
// where first() leaves the cursor at -1, value() reads as null.
QVariant RecordSet::valueAt(int row, int field) const
{
    if (row < 0 || row >= recordCount() || field < 0 || field >= fields_.size())
        return {};
    if (!fields_[field].calculated) {
        ensureLoaded(row);
        return records_[row].values.value(field);
    }
    // Has to come before the lookup, since it creates the entry. Entries are kept by record id,
    // not by row number.
    ensureCalculated(row);
    return calculated_.at(records_.idAt(row)).values.value(field);
}

QList<QVariant> RecordSet::valuesAt(int row, const QList<int> &fields) const
{
    // One calculated or out-of-range field sends the whole request through valueAt(), field by
    // field; otherwise the row is loaded once and read in one go.
    const bool stored = std::all_of(fields.cbegin(), fields.cend(), [&](int field) {
        return field >= 0 && field < fields_.size() && !fields_[field].calculated;
    });
    if (stored && row >= 0 && row < recordCount()) {
        ensureLoaded(row);
        return records_[row].values.values(fields);
    }
    QList<QVariant> found;
    for (int field : fields)
        found.append(valueAt(row, field));
    return found;
}

void RecordSet::ensureCalculated(int row) const
{
    Calculated &calculated = calculated_[records_.idAt(row)];
    // Results stay good for one data version; once dataVersion_ moves on, the next read calculates
    // again.
    if (calculated.at == dataVersion_)
        return;
    // All slots start as null, and stay so when there is no handler or it leaves a field unset.
    calculated.values = QList<QVariant>(fields_.size());
    // Marked first, so that the handler reading this record again sees the
    // values it is setting instead of starting over.
    calculated.at = dataVersion_;
    if (!handlers_.onCalcFields)
        return;
    CalculatedRecord calculation(*this, row, calculated.values);
    try {
        handlers_.onCalcFields(calculation);
    } catch (...) {
        // Takes the mark back, so that values a failed handler left half set do not pass for
        // finished ones.
        calculated.at = 0;
        throw;
    }
}

QVariant RecordSet::value(const QString &fieldName) const
{
    return valueAt(current_, requireField(fieldName));
}

QString RecordSet::asString(const QString &fieldName) const
{
    return heldText(value(fieldName));
}

double RecordSet::asFloat(const QString &fieldName) const
{
    const Converted<double> number = heldFloat(value(fieldName));
    if (!number.ok())
        fail(number.error);
    return number.value;
}

qint64 RecordSet::asInteger(const QString &fieldName) const
{
    const Converted<qint64> number = heldInteger(value(fieldName));
    if (!number.ok())
        fail(number.error);
    return number.value;
}

bool RecordSet::isNull(const QString &fieldName) const
{
    return !value(fieldName).isValid();
}

QVariant CalculatedRecord::value(const QString &fieldName) const
{
    const int field = set_.requireField(fieldName);
    // Calculated fields come from the buffer being filled, so the handler can build one on another
    // it has already set.
    if (set_.fields_[field].calculated)
        return calculated_.value(field);
    set_.ensureLoaded(row_);
    return set_.records_[row_].values.value(field);
}

void CalculatedRecord::setValue(const QString &fieldName, const QVariant &value)
{
    const int field = set_.requireField(fieldName);
    const FieldDef &def = set_.fields_[field];
    // Only calculated fields may be set here; stored ones belong to the record itself.
    if (!def.calculated)
        set_.fail(QStringLiteral("Field '%1' cannot be modified").arg(def.name));
    calculated_[field] = set_.toFieldValue(def, value);
}

} // namespace redeem::data
