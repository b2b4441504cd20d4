#pragma once

#include <QStringList>
#include <QTextStream>

namespace redeem::admin {

// log [--since TIME] [--json] [--file PATH]: prints the diagnostic log's
// entries, oldest first, for a person or one JSON object a line for scripts;
// says on `err` when there are none. Returns 0; throws UsageError on a wrong
// command line and Error when a log file cannot be read.
int runLog(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace redeem::admin
