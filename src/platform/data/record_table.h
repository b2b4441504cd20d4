#pragma once

#include "platform/data/field.h"

#include <QList>
#include <QVariant>

namespace redeem::data {

// Rows as they come from a statement or a saved record-set file, before a
// record set takes them: a field list and the values of each row, in order.
struct RecordTable {
    QList<FieldDef> fields;
    QList<QList<QVariant>> rows;

    // Position of a field by name, ignoring letter case as column names do;
    // -1 when there is none.
    int indexOf(const QString &name) const { return indexOfField(fields, name); }
};

} // namespace redeem::data
