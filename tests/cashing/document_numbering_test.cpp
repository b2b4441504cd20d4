// Document numbering on a real database: the counter row of a new
// document's date, and the numbers handed out per date.

#include "cashing/document_numbering.h"
#include "cashing/document_record_sets.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/sql_error.h"
#include "platform/sql/transaction.h"
#include "schema/module_database.h"
#include "support/firebird_fixture.h"
#include "support/qt_printers.h"
#include "support/suite_database.h"

#include <gtest/gtest.h>
#include <memory>

namespace redeem::cashing {
namespace {

using data::RecordSet;

// Tests the per-date counter from both ends: assigning BILL_DATE to a new header makes the date's
// row, and GetNextBillId hands out the row's LAST_ID and raises it by one. The record sets work on
// connection1 while the numbering is given connection2, so the two sides meet only in the
// database. Tests plant rows with setCounter, act, and compare the whole table through counters(),
// which also shows rows that should not have been made or changed.
class DocumentNumberingTest : public testing::Test {
  protected:
    void SetUp() override
    {
        schema::createModuleTables(database.params(), schema::Contents::TablesOnly);
        connection1 = std::make_unique<sql::Connection>(database.params());
        connection2 = std::make_unique<sql::Connection>(database.params());
        sets = std::make_unique<DocumentRecordSets>(*connection1);
        // The callable looks up connection2 at each call, so a test can put another connection in
        // its place after SetUp.
        numbering = std::make_unique<DocumentNumbering>(
            *sets, [this]() -> sql::Connection & { return *connection2; });
        sets->open();
    }

    // Despite the column's name, LAST_ID is the next number to hand out, not the last one given. A
    // typed null QVariant stores NULL.
    void setCounter(const QString &date, const QVariant &lastId)
    {
        connection1->execute(
            QStringLiteral("insert into TEMP_REDEEMID (BILL_DATE, LAST_ID) values (:d, :id)"),
            {{"d", date}, {"id", lastId}});
    }

    // Every counter row as "date=last id", in date order.
    QStringList counters()
    {
        // Sorted by date, so expected lists do not depend on the order in which rows were made.
        const data::RecordTable rows = connection1->query(
            QStringLiteral("select BILL_DATE, LAST_ID from TEMP_REDEEMID order by BILL_DATE"));
        QStringList found;
        for (const QList<QVariant> &row : rows.rows)
            found << row[0].toString() + u'=' + row[1].toString();
        return found;
    }

    RecordSet &master() { return sets->CDS_RedeemMaster(); }

    // Declared first and so destroyed last, after the attachments to it are closed.
    testsupport::ThrowawayDatabase database;
    std::unique_ptr<sql::Connection> connection1;
    std::unique_ptr<sql::Connection> connection2;
    std::unique_ptr<DocumentRecordSets> sets;
    std::unique_ptr<DocumentNumbering> numbering;
};

TEST_F(DocumentNumberingTest, NumbersAreTheDateDigitsAndTheSequenceWithAtLeastFourDigits)
{
    // Two kinds of "nothing" are told apart: an invalid QVariant means no row at all, while a null
    // of type Int means a row whose LAST_ID is NULL.
    struct Case {
        QVariant lastId; // none: the date has no counter row
        const char *number;
        const char *counterAfter;
    };
    // The sequence is padded to four digits but not cut: 7 gives 0007, 9999 still fits, and 10000
    // makes the number 13 characters long instead of 12.
    const QList<Case> cases = {
        {QVariant(), "202612170001", "2026/12/17=2"},
        {1, "202612170001", "2026/12/17=2"},
        {7, "202612170007", "2026/12/17=8"},
        {9999, "202612179999", "2026/12/17=10000"},
        {10000, "2026121710000", "2026/12/17=10001"},
        {123456, "20261217123456", "2026/12/17=123457"},
        // A counter without a value hands out the first number of the date.
        {QVariant(QMetaType(QMetaType::Int)), "202612170001", "2026/12/17=2"},
    };
    for (const Case &c : cases) {
        connection1->execute(QStringLiteral("delete from TEMP_REDEEMID"));
        // isValid() is true for the typed null, so that case does get its row.
        if (c.lastId.isValid())
            setCounter(QStringLiteral("2026/12/17"), c.lastId);
        EXPECT_EQ(numbering->GetNextBillId(QStringLiteral("TEMP_REDEEMID"), QStringLiteral("2026/12/17")),
                  QString::fromLatin1(c.number));
        // Comparing the full list also proves that a missing row was made once and an existing one
        // was not doubled.
        EXPECT_EQ(counters(), QStringList{QString::fromLatin1(c.counterAfter)}) << c.number;
    }
}

TEST_F(DocumentNumberingTest, EachDateCountsOnItsOwn)
{
    setCounter(QStringLiteral("2026/12/17"), 1);
    setCounter(QStringLiteral("2026/12/18"), 5);
    const QString table = QStringLiteral("TEMP_REDEEMID");
    // The 17th goes from 1 to 3 over two calls while the 18th goes from 5 to 6 over one, so
    // neither call touches the other date's row.
    EXPECT_EQ(numbering->GetNextBillId(table, QStringLiteral("2026/12/17")), QStringLiteral("202612170001"));
    EXPECT_EQ(numbering->GetNextBillId(table, QStringLiteral("2026/12/17")), QStringLiteral("202612170002"));
    EXPECT_EQ(numbering->GetNextBillId(table, QStringLiteral("2026/12/18")), QStringLiteral("202612180005"));
    EXPECT_EQ(counters(), (QStringList{QStringLiteral("2026/12/17=3"), QStringLiteral("2026/12/18=6")}));
}

TEST_F(DocumentNumberingTest, OnlyTheCounterTableAndDatesInTheirFixedPlacesAreAccepted)
{
    setCounter(QStringLiteral("2026/12/17"), 4);
    // In turn: another existing table, SQL added to the table name, a one-digit day, SQL added to
    // the date, a well-formed date that is not in the calendar, and an empty date.
    const QList<std::pair<const char *, const char *>> refused = {
        {"REDEEM_MASTER", "2026/12/17"}, {"TEMP_REDEEMID SET LAST_ID = 1 --", "2026/12/17"},
        {"TEMP_REDEEMID", "2026/12/7"},  {"TEMP_REDEEMID", "2026/12/17' or ''='"},
        {"TEMP_REDEEMID", "2026/02/30"}, {"TEMP_REDEEMID", ""},
    };
    for (const auto &[table, date] : refused)
        EXPECT_THROW(numbering->GetNextBillId(QString::fromLatin1(table), QString::fromLatin1(date)), Error)
            << table << " " << date;
    // A refusal must come before the counter is touched: the planted 4 is still there and no row
    // was added.
    EXPECT_EQ(counters(), QStringList{QStringLiteral("2026/12/17=4")});
}

TEST_F(DocumentNumberingTest, ANewDocumentsDateGetsItsCounterRowOnce)
{
    // The header has to be in insert state; a date assigned while editing a stored header makes no
    // row.
    master().insert();
    master().setValue(QStringLiteral("BILL_DATE"), QStringLiteral("2026/12/17"));
    // A month typed with one digit is the same day and the same row.
    master().setValue(QStringLiteral("BILL_DATE"), QStringLiteral("2026/ 5/07"));
    master().setValue(QStringLiteral("BILL_DATE"), QStringLiteral("2026/05/07"));
    // Going back to the first date finds its row already there. Four assignments leave two rows,
    // both still at 1.
    master().setValue(QStringLiteral("BILL_DATE"), QStringLiteral("2026/12/17"));
    EXPECT_EQ(counters(), (QStringList{QStringLiteral("2026/05/07=1"), QStringLiteral("2026/12/17=1")}));

    // A cancelled new document leaves its rows and takes no number.
    master().cancel();
    EXPECT_EQ(counters(), (QStringList{QStringLiteral("2026/05/07=1"), QStringLiteral("2026/12/17=1")}));
}

TEST_F(DocumentNumberingTest, AnExistingRowIsKeptAndAStoredDocumentsDateMakesNone)
{
    setCounter(QStringLiteral("2026/12/17"), 9);
    // This header goes in behind the open set, which read an empty table in SetUp.
    connection1->execute(QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE) values "
                                        "('202612010001', '2026/12/01')"));
    // Reopening loads the header just stored, so that edit() has a record to work on.
    master().close();
    sets->open();
    master().edit();
    // If editing made counter rows, 2026/12/02 would turn up in the list compared at the end.
    master().setValue(QStringLiteral("BILL_DATE"), QStringLiteral("2026/12/02"));
    master().cancel();

    master().insert();
    master().setValue(QStringLiteral("BILL_DATE"), QStringLiteral("2026/12/17"));
    // One comparison covers both claims: the 9 was not set back to 1, and the edited date left no
    // row.
    EXPECT_EQ(counters(), QStringList{QStringLiteral("2026/12/17=9")});
}

TEST_F(DocumentNumberingTest, AnImpossibleDateIsRefusedWhereItIsAssigned)
{
    master().insert();
    // The date has the right form but no such day exists. setValue itself throws, so the caller
    // hears of it at the assignment and not at the post.
    EXPECT_THROW(master().setValue(QStringLiteral("BILL_DATE"), QStringLiteral("2026/02/30")), Error);
    EXPECT_TRUE(counters().isEmpty());
}

// Another program of the suite keeps the counter row in a long transaction:
// the save ends after one lock wait with the counter as it was, and works
// once the other program lets go.
TEST_F(DocumentNumberingTest, ACounterRowHeldForAWholeLockWaitIsToldAndNothingIsHandedOut)
{
    setCounter(QStringLiteral("2026/12/17"), 4);
    sql::ConnectionParams waitsBriefly = database.params();
    // Keeps the test short: the blocked call gives up after one second.
    waitsBriefly.lockTimeoutSeconds = 1;
    // Replaces the connection made in SetUp; the numbering picks this one up at its next call.
    connection2 = std::make_unique<sql::Connection>(waitsBriefly);
    const QString table = QStringLiteral("TEMP_REDEEMID");
    {
        sql::Connection other(database.params());
        sql::Transaction holding(other);
        // The uncommitted update keeps the row locked for as long as `holding` is open. The 40
        // must never be seen by the numbering.
        holding.execute(
            QStringLiteral("update TEMP_REDEEMID set LAST_ID = 40 where BILL_DATE = '2026/12/17'"));
        try {
            numbering->GetNextBillId(table, QStringLiteral("2026/12/17"));
            // Reached only if no exception came; ADD_FAILURE marks the test failed without
            // stopping it, so the rollback below still runs.
            ADD_FAILURE() << "a number was handed out";
        } catch (const sql::SqlError &error) {
            // Caught ahead of Error, so that a bare database error counts as a failure and is not
            // taken for the explained message wanted here.
            ADD_FAILURE() << error.message().toStdString() << " codes " << error.codes().size();
        } catch (const Error &error) {
            // The message has to name the date and say that another program is involved, so the
            // clerk knows why the save ended.
            EXPECT_TRUE(error.message().contains(QStringLiteral("2026/12/17")))
                << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QStringLiteral("其他程式")))
                << error.message().toStdString();
        }
        holding.rollback();
    }
    EXPECT_EQ(counters(), QStringList{QStringLiteral("2026/12/17=4")});
    // Runs on the same connection2 that timed out, so it also shows that the failed try left the
    // connection usable. The 4 was not used up and is handed out now.
    EXPECT_EQ(numbering->GetNextBillId(table, QStringLiteral("2026/12/17")), QStringLiteral("202612170004"));
}

// A database without the unique key on the date: two rows of one date would
// hand out one number twice, so no number is handed out on that date.
TEST_F(DocumentNumberingTest, ADateWithSeveralCounterRowsIsRefusedNamingTheRepair)
{
    // A separate database with the suite's tables, since the fixture's module tables would not
    // take two rows of one date.
    const testsupport::ThrowawayDatabase suite;
    testsupport::createSuiteTables(suite.params());
    sql::Connection suite1(suite.params());
    sql::Connection suite2(suite.params());
    DocumentRecordSets suiteSets(suite1);
    // Captures suite2 by reference, which holds because suite2 is declared before the numbering
    // and outlives it. The sets are left unopened; GetNextBillId does not need them open.
    DocumentNumbering suiteNumbering(suiteSets, [&suite2]() -> sql::Connection & { return suite2; });
    for (int lastId : {3, 5})
        suite1.execute(
            QStringLiteral("insert into TEMP_REDEEMID (BILL_DATE, LAST_ID) values ('2026/12/17', :id)"),
            {{"id", lastId}});
    // A date with a single row, to show that the refusal is confined to the doubled date.
    suite1.execute(QStringLiteral("insert into TEMP_REDEEMID (BILL_DATE, LAST_ID) values ('2026/12/18', 7)"));

    try {
        suiteNumbering.GetNextBillId(QStringLiteral("TEMP_REDEEMID"), QStringLiteral("2026/12/17"));
        ADD_FAILURE() << "a number was handed out";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("2026/12/17"))) << error.message().toStdString();
        // The message must carry the command that repairs the table, as the clerk cannot go on
        // with this date until that is done.
        EXPECT_TRUE(error.message().contains(QStringLiteral("redeem-admin upgrade-database")))
            << error.message().toStdString();
    }
    // Ordering by LAST_ID as well fixes the order of the two rows that share a date.
    const data::RecordTable rows = suite1.query(
        QStringLiteral("select BILL_DATE || '=' || LAST_ID from TEMP_REDEEMID order by BILL_DATE, LAST_ID"));
    QStringList stored;
    for (const QList<QVariant> &row : rows.rows)
        stored << row[0].toString();
    // Both doubled rows keep their 3 and 5: the refusal neither raises nor merges them.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("2026/12/17=3"), QStringLiteral("2026/12/17=5"),
                                   QStringLiteral("2026/12/18=7")}));
    // Other dates are numbered as ever.
    EXPECT_EQ(suiteNumbering.GetNextBillId(QStringLiteral("TEMP_REDEEMID"), QStringLiteral("2026/12/18")),
              QStringLiteral("202612180007"));
}

} // namespace
} // namespace redeem::cashing
