#pragma once

#include "statements/csv_profile.h"
#include "statements/statement_entry.h"
#include "statements/statement_format.h"

#include <QString>

namespace redeem::statements {

// Reads the statement file at `path` in `format`; `profile` serves CSV
// files only. A file that cannot be read as a statement of that format, an
// empty one, a wrong encoding, a broken line or a profile naming a column
// the file lacks raises a StatementError naming the file, and the line
// where known.
Statement readStatement(const QString &path, StatementFormat format, const CsvProfile &profile);

} // namespace redeem::statements
