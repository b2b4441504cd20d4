#include "cashing/document_numbering.h"

#include "cashing/database_check.h"

#include "cashing/document_record_sets.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/lock_wait.h"
#include "platform/sql/sql_error.h"
#include "platform/sql/statement.h"
#include "platform/sql/transaction.h"
#include "platform/text/date_text.h"

#include <chrono>

namespace redeem::cashing {
namespace {

const QString counterTable = QStringLiteral("TEMP_REDEEMID");
const QString slashDate = QStringLiteral("YYYY/MM/DD");

const QString countStatement =
    QStringLiteral("select count(*) from TEMP_REDEEMID where BILL_DATE = :BILL_DATE");
const QString createStatement =
    QStringLiteral("INSERT INTO TEMP_REDEEMID(BILL_DATE,LAST_ID) values(:BILL_DATE,:LAST_ID)");

// The sequence after the highest one stored for a date, 1 when none is:
// the counter may be behind what is stored (its row deleted, restored from
// older data, or written by another program), and a number handed out twice
// would have the new document replace or double a stored one. Only numbers
// that are the date's digits followed by digits count, blanks that pad a
// CHAR column aside, as `redeem-admin check-database` reads them.
const QString nextUnstored = QStringLiteral(
    "(select coalesce(max(cast(substring(trim(trailing from MASTERBILLID) from 9) as bigint)), 0) + 1\n"
    " from REDEEM_MASTER\n"
    " where MASTERBILLID starting with :DATE_DIGITS\n"
    " and trim(trailing from MASTERBILLID) similar to '[0-9]{9,26}')");

const QString nextUnstoredStatement =
    QStringLiteral("select ") + nextUnstored + QStringLiteral(" from RDB$DATABASE");
// Reading the counter and storing it advanced is one statement, so the row
// is locked from the read to the commit; it never hands out a stored number.
const QString takeStatement =
    QStringLiteral("update TEMP_REDEEMID set LAST_ID = maxvalue(coalesce(LAST_ID, 0),\n") + nextUnstored +
    QStringLiteral(") + 1\n"
                   "where BILL_DATE = :BILL_DATE\n"
                   "returning LAST_ID");

QString dateDigits(const QString &date)
{
    return date.mid(0, 4) + date.mid(5, 2) + date.mid(8, 2);
}

// A clerk who waited on the counter row while another clerk took a number
// is told of an update conflict when the other commits; taking the number
// again then succeeds. Each such turn means another clerk got a number, so
// a few turns serve any office; the bound only keeps a save from running
// on for ever.
constexpr int takeAttempts = 50;

// The counter row stayed held for the whole lock wait: another program of
// the suite keeps it in a long transaction. Waiting again would only freeze
// the window for another lock wait.
Error counterHeld(const QString &date)
{
    return Error(QStringLiteral("兌現日期 %1 的單號計數 (TEMP_REDEEMID) 正被其他程式鎖住, 無法給號; "
                                "單據未存檔, 請稍後再存檔.")
                     .arg(date));
}

Error severalCounters(const QString &date, qint64 rows)
{
    return Error(QStringLiteral("兌現日期 %1 的單號計數 (TEMP_REDEEMID) 有 %2 筆, 無法給號; 單據未存檔. "
                                "請系統管理員執行 %3 修復.")
                     .arg(date)
                     .arg(rows)
                     .arg(QString::fromLatin1(upgradeCommand)));
}

} // namespace

DocumentNumbering::DocumentNumbering(DocumentRecordSets &sets, ConnectionSource connection)
    : sets_(sets), connection_(std::move(connection))
{
    sets_.CDS_RedeemMaster().setValidator(QStringLiteral("BILL_DATE"),
                                          [this](data::RecordSet &) { CDS_RedeemMasterBILL_DATEValidate(); });
}

DocumentNumbering::~DocumentNumbering() = default;

void DocumentNumbering::prepareIn(sql::Connection &connection, sql::Transaction &transaction)
{
    takeOn(connection).prepareIn(transaction);
}

sql::Statement &DocumentNumbering::takeOn(sql::Connection &connection)
{
    if (takeConnection_ != &connection) {
        take_ = std::make_unique<sql::Statement>(connection, takeStatement);
        takeConnection_ = &connection;
    }
    return *take_;
}

void DocumentNumbering::CDS_RedeemMasterBILL_DATEValidate()
{
    const data::RecordSet &master = sets_.CDS_RedeemMaster();
    if (master.state() != data::RecordSetState::Insert)
        return;
    const QString typed = master.asString(QStringLiteral("BILL_DATE"));
    const std::optional<QDate> date = text::readDate(typed);
    if (!date)
        throw Error(QStringLiteral("'%1' is not a valid date").arg(typed));
    ensureCounterRow(text::formatDate(*date, slashDate));
}

void DocumentNumbering::ensureCounterRow(const QString &date)
{
    sql::Connection &connection = connection_();
    const data::RecordTable count = connection.query(countStatement, {{"BILL_DATE", date}});
    if (count.rows.value(0).value(0).toLongLong() > 0)
        return;
    const data::RecordTable next =
        connection.query(nextUnstoredStatement, {{"DATE_DIGITS", dateDigits(date)}});
    try {
        connection.execute(createStatement, {{"BILL_DATE", date}, {"LAST_ID", next.rows.value(0).value(0)}});
    } catch (const sql::SqlError &error) {
        // The date's row is unique: another window created it first.
        if (!error.isUniqueViolation())
            throw;
    }
}

QString DocumentNumbering::GetNextBillId(const QString &tableName, const QString &date)
{
    if (tableName.compare(counterTable, Qt::CaseInsensitive) != 0)
        throw Error(
            QStringLiteral("'%1' is not the document counter table %2.").arg(tableName, counterTable));
    const std::optional<QDate> read = text::readDate(date);
    if (!read || text::formatDate(*read, slashDate) != date)
        throw Error(QStringLiteral("'%1' is not a date written as %2.")
                        .arg(date, text::formatDate(QDate(2005, 2, 26), slashDate)));

    sql::Connection &connection = connection_();
    for (int attempt = 1;; ++attempt) {
        if (attempt > takeAttempts)
            throw Error(QStringLiteral("The counter of %1 could not be taken.").arg(date));
        const auto began = std::chrono::steady_clock::now();
        try {
            sql::Transaction transaction(connection);
            sql::Statement &take = takeOn(connection);
            take.runIn(transaction);
            // No counter row of the date leaves the new value null: a row
            // that is there always gets one.
            const QVariant taken =
                take.executeRow({{"BILL_DATE", date}, {"DATE_DIGITS", dateDigits(date)}}).value(0);
            if (taken.isNull()) {
                transaction.rollback();
                ensureCounterRow(date);
                continue;
            }
            const qint64 sequence = taken.toLongLong() - 1;
            transaction.commit();
            return dateDigits(date) + QString::number(sequence).rightJustified(4, u'0');
        } catch (const sql::SqlError &error) {
            // The update is rolled back: no number was handed out.
            if (!error.isLockConflict()) {
                refuseSeveralCounters(connection, date);
                throw;
            }
            // Otherwise the clerk before in the queue took a number: take
            // the next one.
            if (sql::lockWaitRanOut(began, connection.params().lockTimeoutSeconds))
                throw counterHeld(date);
        }
    }
}

void DocumentNumbering::refuseSeveralCounters(sql::Connection &connection, const QString &date)
{
    // A database without the unique key on the date can hold several rows
    // of one date; the update then matches them all and fails.
    const data::RecordTable count = connection.query(countStatement, {{"BILL_DATE", date}});
    const qint64 rows = count.rows.value(0).value(0).toLongLong();
    if (rows > 1)
        throw severalCounters(date, rows);
}

} // namespace redeem::cashing
