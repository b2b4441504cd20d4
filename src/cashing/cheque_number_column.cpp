/*
 * Checks that a column of CHKPAY named from outside the code exists, and reads the cheques'
 * numbers from it. Both public functions ask the same helper first: one turns a missing column
 * into a finding, the other into an Error before any cheque is read.
 */
#include "cashing/cheque_number_column.h"

#include "platform/data/field_value.h"
#include "platform/error.h"
#include "platform/sql/connection.h"

#include <QRegularExpression>

namespace redeem::cashing {
namespace {

const QString chequeTable = QStringLiteral("CHKPAY");

// Whether CHKPAY has the column: a name of letters, digits, "_" and "$" as
// Firebird spells unquoted names, found among the table's columns.
bool chkpayHasColumn(sql::Connection &connection, const QString &column)
{
    // Only upper case passes, 1 to 63 characters long, so "chk_no" counts as missing without a
    // query.
    static const QRegularExpression name(QStringLiteral("^[A-Z][A-Z0-9_$]{0,62}$"));
    if (!name.match(column).hasMatch())
        return false;
    // The system table pads its names with blanks, hence the trim before comparing.
    const data::RecordTable found = connection.query(
        QStringLiteral("select count(*) from RDB$RELATION_FIELDS\n"
                       "where RDB$RELATION_NAME = :TABLE_NAME and trim(RDB$FIELD_NAME) = :COLUMN_NAME"),
        {{"TABLE_NAME", chequeTable}, {"COLUMN_NAME", column}});
    return !found.rows.isEmpty() && found.rows.first().value(0).toInt() > 0;
}

} // namespace

std::optional<DatabaseFinding> missingChequeNumberColumn(sql::Connection &connection, const QString &column)
{
    if (chkpayHasColumn(connection, column))
        return std::nullopt;
    return DatabaseFinding{
        DatabaseFinding::Kind::MissingColumn,
        chequeTable,
        column,
        {},
        QStringLiteral("the printed cheque number"),
        QStringLiteral("%1.%2 is missing: Statement.ini names it as the column of the number "
                       "printed on each cheque ([Cheques] NumberColumn)")
            .arg(chequeTable, column)};
}

QHash<QString, QString> printedChequeNumbers(sql::Connection &connection, const QString &column,
                                             const QString &account)
{
    if (!chkpayHasColumn(connection, column))
        throw Error(
            QStringLiteral(
                "CHKPAY 沒有欄位 '%1', 無法依對帳單核對票據號碼 (Statement.ini [Cheques] NumberColumn)")
                .arg(column));
    // A column name cannot be bound like ACNT_ID, so it is spliced in as a quoted identifier. The
    // check above must stay ahead of this: its pattern admits no quote that could end the
    // identifier early.
    const data::RecordTable found =
        connection.query(QStringLiteral("select ID, \"%1\" from CHKPAY where ACNT_ID = :ACNT_ID").arg(column),
                         {{"ACNT_ID", account}});
    // Both sides are trimmed so that CHAR padding spoils neither key nor number; if an ID came
    // twice, the later row would win.
    QHash<QString, QString> printed;
    for (const QList<QVariant> &row : found.rows)
        printed.insert(data::heldText(row.value(0)).trimmed(), data::heldText(row.value(1)).trimmed());
    return printed;
}

} // namespace redeem::cashing
