// Clerks saving at the same moment on one Firebird server, each clerk a
// process of its own with its two attachments going through the real save
// path (the clerk fixture); a clerk that waits on another's counter row or
// new date; a clerk killed in the middle of writing a document's lines; and
// a cheque another clerk cashes while this one has it ticked.

#include "cashing/document_entry.h"
#include "cashing/document_numbering.h"
#include "cashing/document_record_sets.h"
#include "cashing/document_saving.h"
#include "hostfiles/sign_in.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/transaction.h"
#include "schema/module_database.h"
#include "server_clerks_fixture.h"
#include "support/bounded_process.h"
#include "support/firebird_fixture.h"
#include "support/qt_printers.h"
#include "support/recording_message_boxes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace redeem::cashing {
namespace {

class ClerksAtOnce : public ServerClerksTest {
  protected:
    // Waits until `statements` statements of other attachments naming
    // `table` are running at once (here: waiting for a lock this test holds).
    void waitForStatementOn(const QString &table, int statements = 1)
    {
        const QDeadlineTimer deadline(processBound);
        while (!deadline.hasExpired()) {
            if (count(QStringLiteral("select count(*) from MON$STATEMENTS where MON$STATE = 1 "
                                     "and MON$ATTACHMENT_ID <> current_connection "
                                     "and MON$SQL_TEXT containing cast(:t as varchar(31))"),
                      {{"t", table}}) >= statements)
                return;
            QThread::msleep(20);
        }
        ADD_FAILURE() << "fewer than " << statements << " statements on " << table.toStdString()
                      << " began to wait";
    }

    qint64 count(const QString &statement, const sql::Params &params = {})
    {
        return connection->query(statement, params).rows.value(0).value(0).toLongLong();
    }

    QStringList storedLines(const QString &number)
    {
        QStringList found;
        for (const QList<QVariant> &row :
             connection
                 ->query(
                     QStringLiteral("select CHK_ID from REDEEM_SUB where MASTERBILLID = :n order by CHK_ID"),
                     {{"n", number}})
                 .rows)
            found << row.value(0).toString();
        return found;
    }
};

// Every clerk queued on the date's counter gets a number in turn: none is
// told that the counter is held (a clerk that exits 0 was told nothing).
TEST_F(ClerksAtOnce, SavingDocumentsOfOneDateGivesEveryOneItsOwnNumber)
{
    struct Case {
        int clerks;
        int documents;
    };
    for (const Case c : {Case{2, 100}, Case{3, 40}, Case{4, 30}}) {
        SCOPED_TRACE(c.clerks);
        connection->execute(QStringLiteral("delete from REDEEM_SUB"));
        connection->execute(QStringLiteral("delete from REDEEM_MASTER"));
        connection->execute(QStringLiteral("delete from TEMP_REDEEMID"));
        std::vector<std::unique_ptr<QProcess>> clerks;
        for (int clerk = 0; clerk < c.clerks; ++clerk)
            clerks.push_back(
                startClerk({QStringLiteral("new"), QStringLiteral("2026/12/17"), QString::number(c.documents),
                            QString::number(clerk * c.documents + 1), QStringLiteral("1")}));
        for (const std::unique_ptr<QProcess> &clerk : clerks)
            go(clerk);
        QSet<QString> numbers;
        for (const std::unique_ptr<QProcess> &clerk : clerks) {
            const QStringList saved = finish(clerk);
            EXPECT_EQ(saved.size(), c.documents);
            numbers.unite(QSet<QString>(saved.begin(), saved.end()));
        }

        const int all = c.clerks * c.documents;
        EXPECT_EQ(numbers.size(), all);
        EXPECT_TRUE(numbers.contains(QStringLiteral("202612170001")));
        EXPECT_TRUE(
            numbers.contains(QStringLiteral("20261217") + QString::number(all).rightJustified(4, u'0')));
        EXPECT_EQ(count(QStringLiteral("select LAST_ID from TEMP_REDEEMID where BILL_DATE = '2026/12/17'")),
                  all + 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from TEMP_REDEEMID")), 1);
        EXPECT_EQ(count(QStringLiteral("select count(distinct MASTERBILLID) from REDEEM_MASTER")), all);
        EXPECT_EQ(count(QStringLiteral("select count(distinct MASTERBILLID) from REDEEM_SUB")), all);
    }
}

TEST_F(ClerksAtOnce, NewDatesStartedByTwoClerksAtOnceGetOneCounterRowEach)
{
    constexpr int days = 50;
    // The barrier: the first date's counter row, made by this test and not
    // committed, holds both clerks at their first new date until both wait
    // on it; rolled back, it lets them go at the same moment onto a date
    // that is new to both, and from there they race through the next ones.
    sql::Transaction barrier(*connection);
    barrier.execute(
        QStringLiteral("insert into TEMP_REDEEMID (BILL_DATE, LAST_ID) values ('2027/01/01', 0)"));
    std::vector<std::unique_ptr<QProcess>> clerks;
    for (int clerk = 0; clerk < 2; ++clerk)
        clerks.push_back(
            startClerk({QStringLiteral("start"), QStringLiteral("2027/01/01"), QString::number(days)}));
    for (const std::unique_ptr<QProcess> &clerk : clerks)
        go(clerk);
    waitForStatementOn(QStringLiteral("TEMP_REDEEMID"), 2);
    barrier.rollback();
    for (const std::unique_ptr<QProcess> &clerk : clerks)
        finish(clerk);

    EXPECT_EQ(count(QStringLiteral("select count(*) from TEMP_REDEEMID")), days);
    EXPECT_EQ(count(QStringLiteral("select count(distinct BILL_DATE) from TEMP_REDEEMID where LAST_ID = 1")),
              days);
}

// The moments a race leaves to chance, made certain: this test holds the row
// the clerk needs until the clerk waits on it, then lets it go.
TEST_F(ClerksAtOnce, AClerkWhoWaitedOnTheCounterTakesTheNextNumber)
{
    connection->execute(
        QStringLiteral("insert into TEMP_REDEEMID (BILL_DATE, LAST_ID) values ('2026/12/17', 1)"));
    sql::Transaction other(*connection);
    other.execute(QStringLiteral("update TEMP_REDEEMID set LAST_ID = 2 where BILL_DATE = '2026/12/17'"));
    const std::unique_ptr<QProcess> clerk =
        startClerk({QStringLiteral("new"), QStringLiteral("2026/12/17"), QStringLiteral("1"),
                    QStringLiteral("1"), QStringLiteral("1")});
    go(clerk);
    waitForStatementOn(QStringLiteral("TEMP_REDEEMID"));
    other.commit();

    EXPECT_EQ(finish(clerk), QStringList{QStringLiteral("202612170002")});
    EXPECT_EQ(count(QStringLiteral("select LAST_ID from TEMP_REDEEMID")), 3);
}

TEST_F(ClerksAtOnce, AClerkWhoseNewDateAnotherCreatedMeanwhileUsesThatRow)
{
    sql::Transaction other(*connection);
    other.execute(QStringLiteral("insert into TEMP_REDEEMID (BILL_DATE, LAST_ID) values ('2027/03/01', 5)"));
    const std::unique_ptr<QProcess> clerk =
        startClerk({QStringLiteral("start"), QStringLiteral("2027/03/01"), QStringLiteral("1")});
    go(clerk);
    waitForStatementOn(QStringLiteral("TEMP_REDEEMID"));
    other.commit();

    finish(clerk);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEMP_REDEEMID")), 1);
    EXPECT_EQ(count(QStringLiteral("select LAST_ID from TEMP_REDEEMID")), 5);
}

// A clerk's program that dies between two line inserts leaves the stored
// document as it was: the new one absent, the edited one with its old lines.
TEST_F(ClerksAtOnce, AClerkKilledBetweenTwoLineInsertsLeavesThePreviousVersion)
{
    const QStringList stored = finish([&] {
        auto first = startClerk({QStringLiteral("new"), QStringLiteral("2026/12/17"), QStringLiteral("1"),
                                 QStringLiteral("1"), QStringLiteral("3")});
        go(first);
        return first;
    }());
    ASSERT_EQ(stored, QStringList{QStringLiteral("202612170001")});
    // The second of the lines 901, 902, 903 waits on a row this test holds.
    connection->execute(QStringLiteral("create table PAUSE_POINT (N integer)"));
    connection->execute(QStringLiteral("insert into PAUSE_POINT values (0)"));
    connection->execute(QStringLiteral("create trigger T_PAUSE for REDEEM_SUB before insert as begin "
                                       "if (new.CHK_ID = '902') then update PAUSE_POINT set N = N + 1; end"));

    struct Case {
        const char *name;
        QStringList arguments;
    };
    const QList<Case> cases = {
        {"new document",
         {QStringLiteral("new"), QStringLiteral("2026/12/17"), QStringLiteral("1"), QStringLiteral("901"),
          QStringLiteral("3")}},
        {"edited document",
         {QStringLiteral("resave"), QStringLiteral("202612170001"), QStringLiteral("901"),
          QStringLiteral("3")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sql::Transaction pause(*connection);
        pause.execute(QStringLiteral("update PAUSE_POINT set N = N + 1"));
        const std::unique_ptr<QProcess> clerk = startClerk(c.arguments);
        go(clerk);
        waitForStatementOn(QStringLiteral("REDEEM_SUB"));
        clerk->kill(); // SIGKILL
        clerk->waitForFinished();
        pause.rollback();

        EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER")), 1);
        EXPECT_EQ(storedLines(QStringLiteral("202612170001")),
                  (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_SUB")), 3);
    }
    EXPECT_EQ(count(QStringLiteral("select LAST_ID from TEMP_REDEEMID")), 3)
        << "the killed new document's number is used up";

    // Nothing of the killed clerks holds the document any more.
    const std::unique_ptr<QProcess> clerk =
        startClerk({QStringLiteral("resave"), QStringLiteral("202612170001"), QStringLiteral("21"),
                    QStringLiteral("2")});
    go(clerk);
    EXPECT_EQ(finish(clerk), QStringList{QStringLiteral("202612170001")});
    EXPECT_EQ(storedLines(QStringLiteral("202612170001")),
              (QStringList{QStringLiteral("21"), QStringLiteral("22")}));
}

// This clerk selects a cheque while it is free; another clerk's program
// stores it before this one saves: the save still asks.
TEST_F(ClerksAtOnce, ACheckCashedByAnotherClerkAfterTheSelectionIsAskedAboutAtSave)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    connection->execute(
        QStringLiteral("insert into CHKPAY (ID, ACNT_ID, ADVDATE, AMOUNT, RATE, CURRAMT, CHK_TYPE) "
                       "values (77, 'A1', :d, 10, 1, 10, '0')"),
        {{"d", today}});
    sql::Connection first(database->params());
    sql::Connection second(database->params());
    const hostfiles::SignInValues signIn;
    test::RecordingMessageBoxes boxes;
    DocumentRecordSets sets(first);
    DocumentEntry entry(sets, first, signIn);
    DocumentNumbering numbering(sets, [&]() -> sql::Connection & { return second; });
    DocumentSaving saving(
        sets, first, [&]() -> sql::Connection & { return second; }, numbering, boxes);
    sets.open();
    sets.CDS_RedeemMaster().insert();
    sets.CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    ASSERT_EQ(sets.CDS_RedeemSub().recordCount(), 1);
    EXPECT_EQ(entry.cashedIn(QStringLiteral("77")), QString()) << "free when selected";
    entry.toggleTick();

    const std::unique_ptr<QProcess> other = startClerk(
        {QStringLiteral("new"), today, QStringLiteral("1"), QStringLiteral("77"), QStringLiteral("1")});
    go(other);
    const QStringList stored = finish(other);
    ASSERT_EQ(stored.size(), 1);

    boxes.answers = {ui::ResultNo};
    EXPECT_THROW(sets.CDS_RedeemMaster().post(), SilentAbort);
    ASSERT_EQ(boxes.questions.size(), 1);
    EXPECT_TRUE(boxes.questions.first().contains(QStringLiteral("票據 77 已於兌現單 ") + stored.first()))
        << boxes.questions.first().toStdString();
    EXPECT_EQ(sets.CDS_RedeemMaster().state(), data::RecordSetState::Insert);
    EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER")), 1);
}

} // namespace
} // namespace redeem::cashing
