#pragma once

#include "statements/csv_profile.h"
#include "statements/read_progress.h"
#include "statements/statement_entry.h"

#include <QByteArray>
#include <QString>

namespace redeem::statements {

// A bank's CSV export read by the account's profile, line by line in its
// encoding; a quoted field may hold the separator. AqBanking's CSV importer
// reads "333,000" as 333.00, drops an amount's sign and numbers no line, so
// the lines are read here. A line that is not text in the profile's
// encoding, or a file where no line has the columns the profile names,
// raises a StatementError naming `path` and the line.
Statement readCsv(const QByteArray &bytes, const CsvProfile &profile, const QString &path,
                  const ReadProgress &progress = {});

} // namespace redeem::statements
