#pragma once

#include "statements/csv_profile.h"
#include "statements/read_progress.h"
#include "statements/statement_entry.h"

#include <QString>

namespace redeem::statements {

// A bank's spreadsheet download read by the account's profile: the sheet it
// names (counting from 1), the rows below its header rows, the columns as
// for CSV. Dates stored as serial numbers and dates written as text both
// read; amounts stored as numbers read as they are, amounts written as text
// by the profile's marks. A file that is not such a spreadsheet, or lacks
// the sheet, raises a StatementError naming `path`; a row that cannot be
// read is kept as unreadable with its row.

// `.xlsx`, an Office Open XML workbook: a zip (QuaZip) of XML parts read
// with Qt's XML stream reader.
Statement readXlsx(const QString &path, const CsvProfile &profile, const ReadProgress &progress = {});
// `.xls`, the BIFF workbook of older Excel, read with FreeXL.
Statement readXls(const QString &path, const CsvProfile &profile, const ReadProgress &progress = {});

} // namespace redeem::statements
