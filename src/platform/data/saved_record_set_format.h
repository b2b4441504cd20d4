#pragma once

#include "platform/data/record_table.h"

#include <QByteArray>
#include <QString>

namespace redeem::data {

// The JSON layout of a saved record set: {"fields":[{"name":..,"type":..,
// "size":..}],"rows":[[..],..]} with the types "text", "integer" and "float"
// and null for a missing value. These work on UTF-8 JSON text; the file's
// Big5 bytes are handled by the reader and writer of the file. `where` names
// the file in every error.
RecordTable recordTableFromJson(const QByteArray &json, const QString &where);
QByteArray recordTableToJson(const RecordTable &table, const QString &where);

} // namespace redeem::data
