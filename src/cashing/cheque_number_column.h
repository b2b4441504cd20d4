#pragma once

#include "cashing/database_check.h"

#include <QHash>
#include <QString>

#include <optional>

namespace redeem::sql {
class Connection;
}

namespace redeem::cashing {

// The column of CHKPAY that holds the number printed on each cheque, which
// a bank's statement names. The suite's key ID is the default; a site whose
// ID is an internal serial names its own column in the host directory's
// Statement.ini ([Cheques] NumberColumn=...).
inline constexpr char defaultChequeNumberColumn[] = "ID";

// The finding of `redeem-admin check-database` when CHKPAY has no column
// `column` (or `column` is no column name at all); empty when it has.
std::optional<DatabaseFinding> missingChequeNumberColumn(sql::Connection &connection, const QString &column);

// The printed number of each of the account's cheques, by ID, read from
// `column` of CHKPAY. Raises an Error naming the setting when CHKPAY has no
// such column; the column's name goes into the statement's text only after
// it was found among CHKPAY's columns.
QHash<QString, QString> printedChequeNumbers(sql::Connection &connection, const QString &column,
                                             const QString &account);

} // namespace redeem::cashing
