#pragma once

#include "statements/csv_profile.h"
#include "statements/read_progress.h"
#include "statements/statement_entry.h"
#include "statements/statement_format.h"

#include <QString>

namespace redeem::statements {

// The largest statement file read; a bank's statement of a month is far
// smaller, and a bigger file is more likely not a statement at all.
constexpr qint64 largestStatementFile = 50 * 1024 * 1024;

// Reads every statement in the file at `path` in `format`; `profile`
// serves CSV files only. A file larger than largestStatementFile, empty,
// not a statement of that format, in a wrong encoding, or one whose lines
// all lack a column the profile names raises a StatementError naming the
// file, and the line where known; an entry that cannot be read is kept as
// unreadable with its line and the reason.
// `progress` is told how far the reading has come.
Statement readStatement(const QString &path, StatementFormat format, const CsvProfile &profile,
                        const ReadProgress &progress = {});

} // namespace redeem::statements
