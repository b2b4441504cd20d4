#pragma once

#include <QStringList>
#include <QTextStream>

namespace redeem::admin {

// check-database DATABASE [--user NAME] [--json] [--host-directory DIR]
// [--cheque-number-column NAME]: lists every way the database falls short of
// what the module needs, the site's column of printed cheque numbers among it
// (named by the host directory's Statement.ini, ID when it names none, or by
// --cheque-number-column). Returns 0 when it serves
// the module, 1 when something was found; throws UsageError on a wrong
// command line and Error when the database cannot be reached.
int runCheckDatabase(const QStringList &arguments, QTextStream &out);

// upgrade-database DATABASE [--user NAME] [--dry-run]: adds the index and
// the unique key the module owns, after merging each date's counter rows and
// raising the counters that are behind the stored numbers, in one
// transaction. Refuses (Error), changing nothing, when the suite's own tables
// fall short or a date's counter rows differ in more than LAST_ID.
int runUpgradeDatabase(const QStringList &arguments, QTextStream &out);

} // namespace redeem::admin
