// The cashing window when the database server fails it: a server that stops
// while the window is open, a document row another connection holds during a
// save, and a database file that is not there when the window opens. Each is
// told in a box, and nothing waits for ever.

#include "cashing/tformredeem.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/database_files.h"
#include "platform/sql/transaction.h"
#include "schema/module_database.h"
#include "support/bounded_process.h"
#include "support/firebird_fixture.h"
#include "support/host_files.h"
#include "support/own_server.h"
#include "support/qt_printers.h"
#include "support/recording_message_boxes.h"
#include "server_window_fixture.h"
#include "window_controls.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace redeem::cashing {
namespace {

// The advice is searched for inside a longer message, while the text for a failed save is compared
// as the whole box.
const QString lostAdvice = QStringLiteral("close this window and open it again");
const QString saveFailed = QStringLiteral("交易失敗..!");

using test::OwnServer;

// The helpers take connection parameters instead of using one fixed database, because the tests
// here run on different servers and databases.
class DatabaseFaults : public ServerWindowTest {
  protected:
    // Stores one complete document with a single ticked line, 10 at a rate of 1, on an account
    // with ample balance. The connection ends with the function, so it holds no lock that could
    // disturb the test.
    static void storeDocument(const sql::ConnectionParams &params, const QString &note)
    {
        sql::Connection connection(params);
        connection.execute(QStringLiteral("insert into BANK_ACCOUNT (ACNT_ID, NOW_AMT, BANKSUB) values "
                                          "('A1', 1e9, '1102-01')"));
        connection.execute(
            QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE, ACNT_ID, NOTE) "
                           "values ('202612010001', '2026/12/01', 'A1', :note)"),
            {{"note", note}});
        connection.execute(
            QStringLiteral("insert into REDEEM_SUB (MASTERBILLID, CHK_ID, CHECKED, EXPDATE, ADVDATE, "
                           "AMOUNT, RATE, CURRAMT) values ('202612010001', '1', 'T', '2026/12/01', "
                           "'2026/12/01', 10, 1, 10)"));
    }

    // A new connection for each call sees committed data and nothing the window still has pending.
    // When the row is missing, value(0) yields an empty value, so the result is an empty string
    // and not a crash.
    static QString storedNote(const sql::ConnectionParams &params)
    {
        return sql::Connection(params)
            .query(QStringLiteral("select NOTE from REDEEM_MASTER where MASTERBILLID = '202612010001'"))
            .rows.value(0)
            .value(0)
            .toString();
    }
};

TEST_F(DatabaseFaults, AServerThatStopsIsToldAtTheNextCommandAndTheWindowSurvivesUntilReopened)
{
    // This test stops its server, so it needs one of its own. Stopping the shared one would break
    // the tests that run after it.
    OwnServer server;
    const sql::ConnectionParams before = server.params(QStringLiteral("faults.fdb"));
    sql::createDatabase(before, QStringLiteral("NONE"), sql::PageWrites::Buffered);
    schema::createModuleTables(before, schema::Contents::TablesOnly);
    storeDocument(before, QStringLiteral("first"));

    auto window = openWindow(before);
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    server.stop();

    click(*window, "dbSBtnRefresh");
    // One command gives one box. A second error here would mean that the same lost connection was
    // told twice.
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(boxes.errors.first().contains(lostAdvice)) << boxes.errors.first().toStdString();
    EXPECT_TRUE(window->isVisible());
    // The second command starts a new document where the first re-read the list, so the advice is
    // not tied to one kind of command.
    press(*window, Qt::Key_F5);
    EXPECT_EQ(boxes.errors.size(), 2) << "every command on the lost connection is told";
    EXPECT_TRUE(boxes.errors.last().contains(lostAdvice)) << boxes.errors.last().toStdString();
    EXPECT_TRUE(window->isVisible());

    // Closing and then destroying the window both happen while the server is still down, so
    // neither may depend on an answer from it.
    window->close();
    EXPECT_FALSE(window->isVisible());
    window.reset();

    // Back again, the window opened anew works.
    server.start();
    // The parameters are asked for again after the restart and not reused, since those taken
    // earlier belong to the stopped server.
    const sql::ConnectionParams after = server.params(QStringLiteral("faults.fdb"));
    boxes.errors.clear();
    auto reopened = openWindow(after);
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    EXPECT_EQ(reopened->recordSets().CDS_RedeemMaster().recordCount(), 1);
    reopened->close();
}

TEST_F(DatabaseFaults, ADocumentHeldByAnotherConnectionFailsTheSaveAfterTheLockTimeout)
{
    const testsupport::ThrowawayDatabase database(server());
    schema::createModuleTables(database.params(), schema::Contents::TablesOnly);
    storeDocument(database.params(), QStringLiteral("first"));
    sql::ConnectionParams waitsBriefly = database.params();
    // Given to the window alone, to keep the wait at about a second. The connection that holds the
    // row uses the default parameters.
    waitsBriefly.lockTimeoutSeconds = 1;

    auto window = openWindow(waitsBriefly);
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    {
        sql::Connection other(database.params());
        sql::Transaction holding(other);
        // The uncommitted update keeps the row locked until the rollback below, so the window's
        // save has to wait and then gives up.
        holding.execute(
            QStringLiteral("update REDEEM_MASTER set NOTE = 'held' where MASTERBILLID = '202612010001'"));

        press(*window, Qt::Key_F7);
        window->recordSets().CDS_RedeemMaster().setValue(QStringLiteral("NOTE"), QStringLiteral("second"));
        press(*window, Qt::Key_F8);
        // A lock conflict during a save is a warning with the general text for a failed save, and
        // no error box comes on top of it.
        EXPECT_EQ(boxes.warnings, QStringList{saveFailed});
        EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
        holding.rollback();
    }
    // Three notes are in play: "held" was rolled back and "second" was never committed, so "first"
    // shows that neither got through.
    EXPECT_EQ(storedNote(database.params()), QStringLiteral("first")) << "nothing of the failed save is kept";

    // Once the other connection lets go, the same document saves.
    press(*window, Qt::Key_F7);
    window->recordSets().CDS_RedeemMaster().setValue(QStringLiteral("NOTE"), QStringLiteral("third"));
    press(*window, Qt::Key_F8);
    // Still the one warning from the failed save, so the second save added none.
    EXPECT_EQ(boxes.warnings.size(), 1) << boxes.warnings.join(u'\n').toStdString();
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    EXPECT_EQ(storedNote(database.params()), QStringLiteral("third"));
    window->close();
}

// Another program of the suite keeps the date's counter row in a long
// transaction: the save ends after one lock wait with a box that says so,
// nothing is stored, the clerk's document stays as it was, and the same save
// goes through once the other program lets go.
TEST_F(DatabaseFaults, ACounterRowHeldByAnotherProgramEndsTheSaveAfterOneLockWait)
{
    const testsupport::ThrowawayDatabase database(server());
    schema::createModuleTables(database.params(), schema::Contents::TablesOnly);
    storeDocument(database.params(), QStringLiteral("first"));
    // Cheque 7 is on no document yet, so it is the one line that the new document will offer for
    // ticking.
    sql::Connection(database.params())
        .execute(QStringLiteral("insert into CHKPAY (ID, ACNT_ID, EXPDATE, ADVDATE, AMOUNT, RATE, CURRAMT, "
                                "CHK_TYPE) values (7, 'A1', '2001/01/01', '2001/01/01', 100, 1, 100, '0')"));
    sql::ConnectionParams waitsBriefly = database.params();
    waitsBriefly.lockTimeoutSeconds = 1;

    auto window = openWindow(waitsBriefly);
    press(*window, Qt::Key_F5);
    data::RecordSet &master = window->recordSets().CDS_RedeemMaster();
    master.setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    // Ticks through the record set and not through the grid. With one cheque of 100 at a rate of
    // 1, the local total must come to 100.
    window->recordSets().CDS_RedeemSub().edit();
    window->recordSets().CDS_RedeemSub().setValue(QStringLiteral("CHECKED"), QStringLiteral("T"));
    window->recordSets().CDS_RedeemSub().post();
    // The new document shows a number before it is saved. It is remembered so that the failed save
    // can be shown to leave it alone.
    const QString provisional = master.asString(QStringLiteral("MASTERBILLID"));
    const QString date = master.asString(QStringLiteral("BILL_DATE"));
    {
        sql::Connection other(database.params());
        sql::Transaction holding(other);
        // Setting the column to itself changes no data but locks the row as a real update would.
        // The date comes from the window's own header, so the row held is the one its save needs.
        holding.execute(QStringLiteral("update TEMP_REDEEMID set LAST_ID = LAST_ID where BILL_DATE = :d"),
                        {{"d", date}});
        press(*window, Qt::Key_F8);
        ASSERT_EQ(boxes.errors.size(), 1) << boxes.errors.join(u'\n').toStdString();
        // Here the clerk gets an error that names the date and speaks of another program, unlike
        // the general warning for a held document row.
        EXPECT_TRUE(boxes.errors.first().contains(date)) << boxes.errors.first().toStdString();
        EXPECT_TRUE(boxes.errors.first().contains(QStringLiteral("其他程式"))) << boxes.errors.first().toStdString();
        holding.rollback();
    }
    // The document is still being entered, with its number and total intact, so the clerk can
    // simply save again.
    EXPECT_EQ(master.state(), data::RecordSetState::Insert);
    EXPECT_EQ(master.asString(QStringLiteral("MASTERBILLID")), provisional);
    EXPECT_EQ(master.asString(QStringLiteral("TOTAL_CURRAMT")), QStringLiteral("100"));
    // The one row is the document stored at the start of the test.
    EXPECT_EQ(sql::Connection(database.params())
                  .query(QStringLiteral("select count(*) from REDEEM_MASTER"))
                  .rows.value(0)
                  .value(0)
                  .toInt(),
              1)
        << "nothing of the failed save is stored";

    // The same key again, with nothing retyped: the document has to be complete as the failed save
    // left it.
    press(*window, Qt::Key_F8);
    // The one error is the earlier one. The final number ends in 0001, so the failed attempt used
    // up no number for that date.
    EXPECT_EQ(boxes.errors.size(), 1) << boxes.errors.join(u'\n').toStdString();
    EXPECT_TRUE(master.asString(QStringLiteral("MASTERBILLID")).endsWith(QStringLiteral("0001")));
    EXPECT_EQ(sql::Connection(database.params())
                  .query(QStringLiteral("select count(*) from REDEEM_SUB where CHK_ID = '7'"))
                  .rows.value(0)
                  .value(0)
                  .toInt(),
              1);
    window->close();
}

TEST_F(DatabaseFaults, ADatabaseFileMissingOnTheServerIsNamedWhenTheWindowOpens)
{
    // The server is running but has no such file, so this is a different fault from a lost
    // connection.
    const sql::ConnectionParams missing = server().params(QStringLiteral("missing.fdb"));
    try {
        // The constructor itself must throw, since there is no window yet that could show a box.
        // The message has to carry the file name for whoever catches it.
        TFormRedeem window(RedeemEnvironment{hostDirectory, [missing] { return missing; }, boxes, signIn});
        ADD_FAILURE() << "the window was built";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("missing.fdb"))) << error.message().toStdString();
    }
}

} // namespace
} // namespace redeem::cashing
