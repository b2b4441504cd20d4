// The Firebird server killed (SIGKILL) while a clerk's process writes a
// document of 5,000 lines: once the server runs again, the database holds the
// old document or the new one whole, never a mix, and no number serves two
// documents. The server is the test's own; a relay on 127.0.0.1 between the
// clerk and the server picks the moment of the kill by the bytes the clerk
// has sent, or by its commit.

#include "platform/sql/connection.h"
#include "platform/sql/database_files.h"
#include "relay/tcp_relay.h"
#include "schema/module_database.h"
#include "support/bounded_process.h"
#include "support/firebird_fixture.h"
#include "support/own_server.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace redeem::cashing {
namespace {

const QString fileName = QStringLiteral("killed.fdb");
const QString date = QStringLiteral("2026/12/01");
const QString stored = QStringLiteral("202612010001");
constexpr int lineCount = 5000;
// Well into the lines: the clerk's checks, numbering and deletes send far
// less, 5,000 lines some hundreds of KB more.
constexpr std::int64_t killAfterBytes = 160 * 1024;
constexpr std::int64_t linesUnderWay = 64 * 1024;

struct ClerkOutcome {
    bool finished = false;
    int exitCode = -1;
    QStringList saved;
    QString errors;
};

// What the clerk said, for a check that failed.
std::string said(const ClerkOutcome &clerk)
{
    return QStringLiteral("the clerk %1, saved [%2], told:\n%3")
        .arg(clerk.finished ? QStringLiteral("exited with %1").arg(clerk.exitCode)
                            : QStringLiteral("never ended"),
             clerk.saved.join(QStringLiteral(", ")), clerk.errors)
        .toStdString();
}

class ServerKilled : public testsupport::PrivateServerTest {
  protected:
    void SetUp() override
    {
        PrivateServerTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // A plain wire, so that the relay recognises a commit.
        QProcessEnvironment plainWire;
        plainWire.insert(QStringLiteral("REDEEM_TEST_SERVER_WIRE_CRYPT"), QStringLiteral("Disabled"));
        ownServer = std::make_unique<test::OwnServer>(plainWire);
        relay = std::make_unique<relay::TcpRelay>(ownServer->coordinates().port);
        sql::createDatabase(direct(), QStringLiteral("NONE"), sql::PageWrites::Buffered);
        schema::createModuleTables(direct(), schema::Contents::TablesOnly);
        sql::Connection(direct()).execute(
            QStringLiteral("insert into BANK_ACCOUNT (ACNT_ID, NOW_AMT, BANKSUB) values ('A1', 1e9, '1102-01')"));
    }

    // The database file lies in the server's own directory, which goes with
    // it; a restart may choose another port.
    sql::ConnectionParams direct() const { return ownServer->params(fileName); }

    void restart()
    {
        ownServer->start();
        relay->setTargetPort(ownServer->coordinates().port);
    }

    // A clerk's process on the database through the relay: `clerk DATABASE
    // ARGUMENTS...`. The process has ended when this returns: what it said
    // and what the database holds are the outcome.
    ClerkOutcome clerk(const QStringList &arguments) const
    {
        testsupport::TestServer relayed = ownServer->coordinates();
        relayed.port = relay->port();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("REDEEM_TEST_SERVER_HOST"), relayed.host);
        environment.insert(QStringLiteral("REDEEM_TEST_SERVER_PORT"), QString::number(relayed.port));
        environment.insert(QStringLiteral("REDEEM_TEST_SERVER_DIR"), relayed.directory);
        environment.insert(QStringLiteral("REDEEM_TEST_SERVER_PASSWORD"), relayed.password);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/clerk"),
                      QStringList{relayed.params(fileName).database} + arguments);
        process.closeWriteChannel();
        const test::ProcessOutcome outcome = test::finishBounded(process, 60000);
        ClerkOutcome result;
        result.finished = outcome.finished;
        result.exitCode = outcome.exitCode;
        result.errors = outcome.errors;
        for (const QString &line : outcome.output.split(u'\n', Qt::SkipEmptyParts))
            if (line != QLatin1String("ready"))
                result.saved << line;
        return result;
    }

    // The stored document `number` as "NOTES:first-last" of its line notes,
    // "none" when it is not stored.
    QString document(const QString &number) const
    {
        const data::RecordTable found =
            sql::Connection(direct())
                .query(QStringLiteral("select count(*), min(cast(CHK_ID as integer)), max(cast(CHK_ID as integer)), "
                                      "(select count(*) from REDEEM_MASTER where MASTERBILLID = :n) "
                                      "from REDEEM_SUB where MASTERBILLID = :n"),
                       {{"n", number}});
        const QList<QVariant> row = found.rows.value(0);
        if (row.value(3).toInt() == 0 && row.value(0).toInt() == 0)
            return QStringLiteral("none");
        return QStringLiteral("%1 headers, %2 lines:%3-%4")
            .arg(row.value(3).toInt())
            .arg(row.value(0).toInt())
            .arg(row.value(1).toInt())
            .arg(row.value(2).toInt());
    }

    static QString whole(int firstNote)
    {
        return QStringLiteral("1 headers, %1 lines:%2-%3").arg(lineCount).arg(firstNote).arg(firstNote + lineCount - 1);
    }

    // No number heads two documents, no note lies in two lines, and every
    // line has its header.
    void expectNumbersAndNotesUnique() const
    {
        sql::Connection connection(direct());
        const auto count = [&connection](const char *sql) {
            return connection.query(QString::fromLatin1(sql)).rows.value(0).value(0).toInt();
        };
        EXPECT_EQ(count("select count(*) from (select MASTERBILLID from REDEEM_MASTER group by MASTERBILLID "
                        "having count(*) > 1)"),
                  0);
        EXPECT_EQ(count("select count(*) from (select CHK_ID from REDEEM_SUB group by CHK_ID having count(*) > 1)"),
                  0);
        EXPECT_EQ(count("select count(*) from REDEEM_SUB S where not exists (select 1 from REDEEM_MASTER M "
                        "where M.MASTERBILLID = S.MASTERBILLID)"),
                  0);
    }

    void storeOldDocument()
    {
        const ClerkOutcome first =
            clerk({QStringLiteral("new"), date, QStringLiteral("1"), QStringLiteral("1"), QString::number(lineCount)});
        ASSERT_TRUE(first.finished);
        ASSERT_EQ(first.exitCode, 0) << said(first);
        ASSERT_EQ(first.saved, QStringList{stored});
        ASSERT_EQ(document(stored), whole(1));
    }

    // Whether the relay killed the server at all only explains a failed check.
    std::string killNote() const
    {
        return relay->waitForCut(0) ? "the relay killed the server" : "the relay never killed the server";
    }

    std::unique_ptr<test::OwnServer> ownServer;
    std::unique_ptr<relay::TcpRelay> relay;
};

TEST_F(ServerKilled, WhileADocumentIsResavedTheOldDocumentStaysWhole)
{
    storeOldDocument();
    test::OwnServer &server = *ownServer;
    relay->cutAfterClientBytes(killAfterBytes, [&server] { server.kill(); });
    const ClerkOutcome killed =
        clerk({QStringLiteral("resave"), stored, QStringLiteral("10001"), QString::number(lineCount)});
    // The clerk is told the save failed: the warning of a failed save, then
    // that the connection is lost.
    ASSERT_TRUE(killed.errors.contains(QStringLiteral("交易失敗..!\n資料庫連線已中斷")))
        << said(killed) << killNote();
    EXPECT_TRUE(killed.finished);
    EXPECT_NE(killed.exitCode, 0) << said(killed);

    restart();
    EXPECT_EQ(document(stored), whole(1)) << "the old document, whole";
    expectNumbersAndNotesUnique();

    // The server back, the same resave goes through whole.
    const ClerkOutcome again = clerk({QStringLiteral("resave"), stored, QStringLiteral("10001"),
                                      QString::number(lineCount)});
    EXPECT_EQ(again.exitCode, 0) << said(again);
    EXPECT_EQ(document(stored), whole(10001));
    expectNumbersAndNotesUnique();
}

// Killed as soon as the server has committed the resave: the new document
// is there whole after the restart.
TEST_F(ServerKilled, RightAfterTheCommitTheNewDocumentIsThereWhole)
{
    storeOldDocument();
    test::OwnServer &server = *ownServer;
    relay->cutAtCommit(linesUnderWay, relay::TcpRelay::AtCommit::AnswerDropped, [&server] { server.kill(); });
    const ClerkOutcome killed =
        clerk({QStringLiteral("resave"), stored, QStringLiteral("10001"), QString::number(lineCount)});
    // The clerk never learns the outcome of this commit from the killed
    // server, and is not told a failure on a guess.
    ASSERT_TRUE(killed.errors.contains(QStringLiteral("無法確認兌現單 %1 是否已存檔").arg(stored)))
        << said(killed) << killNote();
    EXPECT_TRUE(killed.finished);
    EXPECT_FALSE(killed.errors.contains(QStringLiteral("未存檔"))) << said(killed);

    restart();
    EXPECT_EQ(document(stored), whole(10001)) << "the new document, whole";
    expectNumbersAndNotesUnique();
}

// A new document killed half-way is not stored; its number is used up, and
// the next document takes a number of its own.
TEST_F(ServerKilled, WhileANewDocumentIsWrittenNothingOfItIsStoredAndNumbersStayUnique)
{
    storeOldDocument();
    test::OwnServer &server = *ownServer;
    relay->cutAfterClientBytes(killAfterBytes, [&server] { server.kill(); });
    const ClerkOutcome killed = clerk({QStringLiteral("new"), date, QStringLiteral("1"), QStringLiteral("10001"),
                                       QString::number(lineCount)});
    ASSERT_TRUE(killed.errors.contains(QStringLiteral("交易失敗..!\n資料庫連線已中斷")))
        << said(killed) << killNote();
    EXPECT_NE(killed.exitCode, 0) << said(killed);

    restart();
    EXPECT_EQ(document(stored), whole(1));
    EXPECT_EQ(document(QStringLiteral("202612010002")), QStringLiteral("none"));
    expectNumbersAndNotesUnique();

    const ClerkOutcome next = clerk({QStringLiteral("new"), date, QStringLiteral("1"), QStringLiteral("20001"),
                                     QString::number(lineCount)});
    EXPECT_EQ(next.exitCode, 0) << said(next);
    ASSERT_EQ(next.saved.size(), 1);
    EXPECT_NE(next.saved.first(), stored);
    EXPECT_EQ(document(next.saved.first()), whole(20001));
    expectNumbersAndNotesUnique();
}

} // namespace
} // namespace redeem::cashing
