#pragma once
// Saved record sets of the host directory ("Kestrel.dat", "Power.dat"):
// field names, kinds and rows as JSON, held in Big5 like every text there.

#include "platform/data/record_table.h"

#include <QString>
#include <QStringList>

namespace redeem::data {

// Loads the whole file. A missing or unreadable file, bytes that are not Big5,
// text that is not JSON, a wrong layout, an unknown field type, a value of the
// wrong type, a row of the wrong length or a field named twice raise an Error
// naming the file.
RecordTable readSavedRecordSet(const QString &path);

// Replaces the file atomically: a failure leaves the old file as it was.
void writeSavedRecordSet(const QString &path, const RecordTable &table);

// Raises an Error naming the first of `names` that `table`, loaded from
// `path`, lacks, and the file.
void requireFields(const RecordTable &table, const QStringList &names, const QString &path);

} // namespace redeem::data
