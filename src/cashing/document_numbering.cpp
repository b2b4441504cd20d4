#include "cashing/document_numbering.h"

#include "cashing/document_record_sets.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/sql_error.h"
#include "platform/sql/transaction.h"
#include "platform/text/date_text.h"

namespace redeem::cashing {
namespace {

const QString counterTable = QStringLiteral("TEMP_REDEEMID");
const QString slashDate = QStringLiteral("YYYY/MM/DD");

const QString countStatement =
    QStringLiteral("select count(*) from TEMP_REDEEMID where BILL_DATE = :BILL_DATE");
const QString createStatement =
    QStringLiteral("INSERT INTO TEMP_REDEEMID(BILL_DATE,LAST_ID) values(:BILL_DATE,:LAST_ID)");
// Reading the counter and storing it advanced is one statement, so the row
// is locked from the read to the commit.
const QString takeStatement = QStringLiteral("update TEMP_REDEEMID set LAST_ID = coalesce(LAST_ID, 0) + 1\n"
                                             "where BILL_DATE = :BILL_DATE\n"
                                             "returning LAST_ID");

// A clerk who waited on the counter row while another took a number is told
// of an update conflict when the other commits; taking the number again then
// succeeds. The bound only stops a counter that can never be had.
constexpr int takeAttempts = 1000;

} // namespace

DocumentNumbering::DocumentNumbering(DocumentRecordSets &sets, ConnectionSource connection)
    : sets_(sets), connection_(std::move(connection))
{
    sets_.CDS_RedeemMaster().setValidator(QStringLiteral("BILL_DATE"),
                                          [this](data::RecordSet &) { CDS_RedeemMasterBILL_DATEValidate(); });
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
    try {
        connection.execute(createStatement, {{"BILL_DATE", date}, {"LAST_ID", 1}});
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
        try {
            sql::Transaction transaction(connection);
            const data::RecordTable taken =
                transaction.executeReturning(takeStatement, {{"BILL_DATE", date}});
            if (taken.rows.isEmpty()) {
                transaction.rollback();
                ensureCounterRow(date);
                continue;
            }
            const qint64 sequence = taken.rows.first().value(0).toLongLong() - 1;
            transaction.commit();
            return date.mid(0, 4) + date.mid(5, 2) + date.mid(8, 2) +
                   QString::number(sequence).rightJustified(4, u'0');
        } catch (const sql::SqlError &error) {
            if (!error.isLockConflict())
                throw;
        }
    }
}

} // namespace redeem::cashing
