#pragma once

#include "platform/data/packed_table.h"

#include <QStringList>

#include <functional>

namespace redeem::data {

// Where a record set opened with its first rows finds the others: the keys
// of the rows that follow, in the set's order a slice at a time, and the
// values of a row only once it is read. A set over a long history so holds
// a small key for each row nobody has looked at instead of the whole row.
struct DeferredRows {
    // A text field that no two rows share and that no row leaves null.
    QString keyField;
    // Up to `count` keys of the rows after those handed so far; fewer once
    // none follow.
    std::function<QStringList(int count)> nextKeys;
    // The rows of the keys given, in any order; rows of other keys are
    // passed over.
    std::function<PackedTable(const QStringList &keys)> rowsOf;
};

} // namespace redeem::data
