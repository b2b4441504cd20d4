#pragma once

#include "admin/upgrade_step.h"

#include <QList>
#include <QString>

namespace redeem::sql {
class Transaction;
}

namespace redeem::admin {

// The statements that leave each date of the counter table TEMP_REDEEMID
// one row: of a date's rows, which agree in every column but LAST_ID (the
// suite's own columns included, NULL agreeing with NULL), one holding the
// highest LAST_ID stays and each other row is deleted by its row key. When
// the rows of any date differ in another column, which to keep is the
// administrator's choice: throws Error naming `database` and listing the
// rows of those dates with every column, and nothing is to be changed.
QList<UpgradeStep> counterMergeSteps(sql::Transaction &transaction, const QString &database);

} // namespace redeem::admin
