// A site whose CHKPAY key is an internal serial names the column holding
// the number printed on its cheques: statements are matched by that
// number, and a column CHKPAY lacks is refused before anything is ticked
// and reported by redeem-admin check-database.

#include "cashing/cheque_number_column.h"
#include "cashing/document_entry.h"
#include "cashing/document_record_sets.h"
#include "hostfiles/sign_in.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "schema/module_database.h"
#include "support/firebird_fixture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <memory>

namespace redeem::cashing {
namespace {

// Runs the ticking of cheques from a bank statement against a real database, once with CHK_NO as
// the number column and once with the default. Each test gets a new fixture, whose SetUp stores
// two cheques and starts a document for their account, so both stand as unticked lines. The tests
// pass the same two-entry statement to the entry object and read the CHECKED column back through
// the record sets. The statement fits a different cheque under each choice of column, so the ticks
// show which column was compared.
class ChequeNumberColumn : public testing::Test {
  protected:
    void SetUp() override
    {
        schema::createModuleTables(database.params(), schema::Contents::TablesOnly);
        connection = std::make_unique<sql::Connection>(database.params());
        // The column is added here because the insert below names it and the module's own tables
        // come without it.
        connection->execute(QStringLiteral("alter table CHKPAY add CHK_NO varchar(20)"));
        // Serials 1 and 2 carry the printed numbers TB-0088001 and TB-0088002.
        for (const auto &[id, number] : {std::pair{1, "TB-0088001"}, {2, "TB-0088002"}})
            connection->execute(
                QStringLiteral(
                    "insert into CHKPAY (ID, ACNT_ID, ACNT_NO, ADVDATE, AMOUNT, RATE, CURRAMT, CHK_TYPE, "
                    "CHK_NO) values (:id, 'A1', '004-001-123456', '2026/12/01', 500, 1, 500, '0', :no)"),
                {{"id", id}, {"no", QString::fromLatin1(number)}});
        sets = std::make_unique<DocumentRecordSets>(*connection);
        // A fixed clock keeps the outcome independent of the day the suite runs; the cheques'
        // ADVDATE of 1 December lies before it.
        entry = std::make_unique<DocumentEntry>(*sets, *connection, signIn,
                                                [] { return QDateTime(QDate(2026, 12, 17), QTime(9, 0)); });
        sets->open();
        sets->CDS_RedeemMaster().insert();
        // Setting the account on the inserted header brings in its cheques as lines, so this comes
        // last, after open and insert.
        sets->CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    }

    // The bank pays the cheque printed TB88002, and one numbered 1.
    static statements::Statement statement()
    {
        statements::Statement paid;
        for (const char *number : {"TB88002", "1"}) {
            statements::StatementEntry entry;
            entry.kind = statements::EntryKind::ChequePayment;
            entry.chequeNumber = QString::fromLatin1(number);
            // In hundredths: 50000 is the 500.00 of the summary and equals the AMOUNT of both
            // cheques, so the amount cannot tell them apart.
            entry.amount = 50000;
            entry.bookingDate = QStringLiteral("2026/12/02");
            paid.entries << entry;
        }
        return paid;
    }

    // One value per line in record set order; the expectations rely on serial 1 coming before
    // serial 2.
    QStringList ticks()
    {
        const data::RecordSet &lines = sets->CDS_RedeemSub();
        QStringList values;
        for (int row = 0; row < lines.recordCount(); ++row)
            values << lines.valueAt(row, lines.fieldIndex(QStringLiteral("CHECKED"))).toString();
        return values;
    }

    // Members are destroyed in reverse order, so the entry and record sets go before the
    // connection they were built on, and the database goes last.
    testsupport::ThrowawayDatabase database;
    std::unique_ptr<sql::Connection> connection;
    hostfiles::SignInValues signIn;
    std::unique_ptr<DocumentRecordSets> sets;
    std::unique_ptr<DocumentEntry> entry;
};

TEST_F(ChequeNumberColumn, MatchesByTheNumberPrintedOnTheCheque)
{
    const StatementMatch match =
        entry->tickFromStatement(statement(), QStringLiteral("s.xml"), QStringLiteral("CHK_NO"));
    // TB88002 finds TB-0088002 although the hyphen and leading zeros are missing, which ticks
    // serial 2.
    EXPECT_EQ(ticks(), QStringList({"F", "T"}));
    // Entry 1 stays unmatched even though a cheque has 1 as its ID, because only CHK_NO is
    // compared.
    EXPECT_EQ(statementSummary(match),
              QStringLiteral("依對帳單勾選 1 張, 票面合計 500.00.\n"
                             "未勾選的對帳單項目 1 筆:\n"
                             "票據 1, 金額 500.00, 記帳 2026/12/02: 沒有此票據編號的待兌現票據."));
}

TEST_F(ChequeNumberColumn, ByDefaultTheKeyIsTheNumber)
{
    entry->tickFromStatement(statement(), QStringLiteral("s.xml"));
    // Compared with ID, entry 1 ticks the first line and TB88002 finds nothing.
    EXPECT_EQ(ticks(), QStringList({"T", "F"}));
}

TEST_F(ChequeNumberColumn, AColumnChkpayLacksIsRefusedBeforeAnythingIsTicked)
{
    // The second name starts with the real column ID, but its double quote would end a quoted SQL
    // identifier; the whole text must count as one unknown name.
    for (const char *column : {"CHECK_NUMBER", "ID\" from CHKPAY --"}) {
        try {
            entry->tickFromStatement(statement(), QStringLiteral("s.xml"), QString::fromLatin1(column));
            FAIL() << column;
        } catch (const Error &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("NumberColumn")))
                << error.message().toStdString();
        }
        // The lines are shared by both passes, so a tick left by the first name would also show up
        // in the second.
        EXPECT_EQ(ticks(), QStringList({"F", "F"}));
        const std::optional<DatabaseFinding> finding =
            missingChequeNumberColumn(*connection, QString::fromLatin1(column));
        ASSERT_TRUE(finding.has_value()) << column;
        EXPECT_EQ(finding->kind, DatabaseFinding::Kind::MissingColumn);
        EXPECT_EQ(finding->table, QStringLiteral("CHKPAY"));
    }
    EXPECT_FALSE(missingChequeNumberColumn(*connection, QStringLiteral("CHK_NO")).has_value());
    // The key column itself is accepted when named explicitly.
    EXPECT_FALSE(missingChequeNumberColumn(*connection, QStringLiteral("ID")).has_value());
}

} // namespace
} // namespace redeem::cashing
