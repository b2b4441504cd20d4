#pragma once

#include "platform/data/record_table.h"

#include <QString>

namespace redeem::admin {

// The table as aligned text for a terminal: a line of field names, a rule, and
// one line per row. Columns are measured in terminal cells, so Chinese text
// lines up; numbers are right-aligned, texts left-aligned, a null is blank.
QString formatRecordTable(const data::RecordTable &table);

} // namespace redeem::admin
