#pragma once

#include "platform/data/field.h"
#include "platform/data/packed_values.h"
#include "platform/data/record_table.h"

#include <QList>

#include <memory>

#include <vector>

namespace redeem::data {

// Rows as a provider hands them to a record set: a field list and each row's
// values kept compactly. Rows read from the database already hold values of
// their fields' kinds, so a record set whose fields match takes them as
// they are; rows of a RecordTable are converted field by field.
struct PackedTable {
    // A calculated field among them holds null in every row: its place in
    // the rows of a record set that declares it.
    QList<FieldDef> fields;
    // Where the rows' blocks lie, when they were written into an arena:
    // whoever keeps the rows keeps it. Declared first, so that it goes after
    // them.
    std::shared_ptr<PackedArena> arena;
    std::vector<PackedValues> rows;
    // Whether every value already has the kind of its field in `fields`.
    bool valuesHaveFieldKinds = false;

    PackedTable() = default;
    // Implicit: a provider may hand a RecordTable.
    PackedTable(const RecordTable &table);

    // Position of a field by name, ignoring letter case; -1 when there is none.
    int indexOf(const QString &name) const;
};

// Puts the rows in the order Firebird gives a text column in ORDER BY ...
// ASC: nulls first, then the bytes compared as if the shorter were padded
// with blanks. Rows of equal texts come in no particular order, as they do
// from Firebird.
void orderByText(PackedTable &table, int field);

} // namespace redeem::data
