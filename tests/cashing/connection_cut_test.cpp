// The connection between the cashing window and the Firebird server breaks in
// the middle of a save, as a network does (a relay on 127.0.0.1 resets both
// ends), not as a server that shuts down cleanly.
//
// Cut while the lines are written, nothing of the document is stored, the
// clerk is told that the save failed and that the connection is lost, and
// the entries stay. Cut at the commit, the clerk is told only what the
// database says once it is reached again, or that it cannot be told; no
// document is stored twice and no number serves two documents.

#include "cashing/tformredeem.h"
#include "platform/sql/connection.h"
#include "relay/tcp_relay.h"
#include "schema/module_database.h"
#include "server_window_fixture.h"
#include "support/firebird_fixture.h"
#include "support/host_files.h"
#include "support/own_server.h"
#include "support/qt_printers.h"
#include "support/recording_message_boxes.h"
#include "window_controls.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace redeem::cashing {
namespace {

const QString saveFailed = QStringLiteral("交易失敗..!");
const QString connectionLost = QStringLiteral("資料庫連線已中斷, 請關閉本視窗後重新開啟.");
const QString storedAfterAll = QStringLiteral("已存檔.");
const QString notStored = QStringLiteral("未存檔.");
const QString cannotTell = QStringLiteral("無法確認兌現單 %1 是否已存檔");

// Enough lines that writing them sends some hundreds of KB; the cut comes
// after tens of KB of them.
constexpr int noteCount = 3000;
constexpr std::int64_t cutAfterBytes = 40 * 1024;
constexpr int cutBoundMilliseconds = 30000;

// Lines on the wire come after the checks, the numbering and the deletes of
// the save, which together send far fewer bytes than this.
constexpr std::int64_t linesUnderWay = 64 * 1024;

class ConnectionCut : public ServerWindowTest {
  protected:
    // The module's tables with account A1 and its open notes 1 to
    // noteCount, and account A2 with note 9001.
    static void fill(const sql::ConnectionParams &params)
    {
        schema::createModuleTables(params, schema::Contents::TablesOnly);
        sql::Connection connection(params);
        connection.execute(QStringLiteral("insert into BANK_ACCOUNT (ACNT_ID, NOW_AMT, BANKSUB) values "
                                          "('A1', 1e9, '1102-01')"));
        connection.execute(QStringLiteral("insert into BANK_ACCOUNT (ACNT_ID, NOW_AMT, BANKSUB) values "
                                          "('A2', 1e9, '1102-02')"));
        connection.execute(
            QStringLiteral("insert into CHKPAY (ID, ACNT_ID, PROVIDER_ID, PROVIDER_NAME, EXPDATE, "
                           "ADVDATE, AMOUNT, RATE, CURRAMT, CHK_TYPE)\n"
                           "select N, 'A1', 'P' || N, 'provider of note ' || N, '2001/01/01', "
                           "'2001/01/01', 100, 1, 100, '0' from (select first %1 row_number() "
                           "over () as N from RDB$FIELDS A cross join RDB$FIELDS B)")
                .arg(noteCount));
        connection.execute(
            QStringLiteral("insert into CHKPAY (ID, ACNT_ID, EXPDATE, ADVDATE, AMOUNT, RATE, CURRAMT, "
                           "CHK_TYPE) values (9001, 'A2', '2001/01/01', '2001/01/01', 5, 1, 5, '0')"));
    }

    // A new document of today on `account` with every note ticked.
    static void enterDocument(TFormRedeem &window, const QString &account)
    {
        press(window, Qt::Key_F5);
        window.recordSets().CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), account);
        window.entry().setAllTicks(true);
    }

    static int count(const sql::ConnectionParams &params, const QString &sql, const QString &number = {})
    {
        sql::Connection connection(params);
        const data::RecordTable found =
            number.isNull() ? connection.query(sql) : connection.query(sql, {{"n", number}});
        return found.rows.value(0).value(0).toInt();
    }

    static QStringList storedNumbers(const sql::ConnectionParams &params)
    {
        QStringList numbers;
        for (const QList<QVariant> &row :
             sql::Connection(params)
                 .query(QStringLiteral("select MASTERBILLID from REDEEM_MASTER order by MASTERBILLID"))
                 .rows)
            numbers << row.value(0).toString();
        return numbers;
    }

    // Each note is in at most one stored line, and each stored line
    // belongs to a stored header.
    static void expectNoNoteTwiceNorStrayLines(const sql::ConnectionParams &params)
    {
        EXPECT_EQ(count(params,
                        QStringLiteral("select count(*) from (select CHK_ID from REDEEM_SUB group by CHK_ID "
                                       "having count(*) > 1)")),
                  0);
        EXPECT_EQ(
            count(params, QStringLiteral("select count(*) from REDEEM_SUB S where not exists (select 1 from "
                                         "REDEEM_MASTER M where M.MASTERBILLID = S.MASTERBILLID)")),
            0);
    }

    static int lines(const sql::ConnectionParams &params, const QString &number)
    {
        return count(params, QStringLiteral("select count(*) from REDEEM_SUB where MASTERBILLID = :n"),
                     number);
    }

    // The same coordinates, through the relay.
    static sql::ConnectionParams through(const relay::TcpRelay &relay, const testsupport::TestServer &server,
                                         const sql::ConnectionParams &direct)
    {
        testsupport::TestServer relayed = server;
        relayed.port = relay.port();
        return relayed.params(direct.database.section(u'/', -1));
    }

    // A save runs to its end within F8: what the window said then is its
    // outcome. Whether the relay cut at all only explains a failed check.
    static std::string cutNote(relay::TcpRelay &relay)
    {
        return relay.waitForCut(0) ? "the relay cut the connection"
                                   : "the relay never cut: the save ended first";
    }
};

TEST_F(ConnectionCut, WhileTheLinesOfANewDocumentAreWrittenNothingIsStoredAndTheEntriesStay)
{
    const testsupport::ThrowawayDatabase database(server());
    fill(database.params());
    relay::TcpRelay relay(server().port);
    const sql::ConnectionParams relayed = through(relay, server(), database.params());

    auto window = openWindow(relayed);
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    enterDocument(*window, QStringLiteral("A1"));
    data::RecordSet &master = window->recordSets().CDS_RedeemMaster();
    ASSERT_EQ(master.asString(QStringLiteral("TOTAL_COUNT")), QString::number(noteCount));

    const std::int64_t before = relay.clientBytes();
    relay.cutAfterClientBytes(linesUnderWay + cutAfterBytes);
    press(*window, Qt::Key_F8);
    ASSERT_EQ(boxes.warnings, QStringList{saveFailed + u'\n' + connectionLost})
        << cutNote(relay) << " after " << relay.clientBytes() - before << " bytes";
    // What the clerk entered is still there to be saved again.
    const QString number = master.asString(QStringLiteral("MASTERBILLID"));
    EXPECT_EQ(master.asString(QStringLiteral("ACNT_ID")), QStringLiteral("A1"));
    EXPECT_EQ(master.asString(QStringLiteral("TOTAL_COUNT")), QString::number(noteCount));
    EXPECT_EQ(window->recordSets().CDS_RedeemSub().recordCount(), noteCount);
    EXPECT_TRUE(storedNumbers(database.params()).isEmpty()) << "nothing of the document is stored";
    EXPECT_EQ(count(database.params(), QStringLiteral("select count(*) from REDEEM_SUB")), 0);
    window->close();
    window.reset();

    // The server answers again: a new window saves the same document, under
    // the next number, since the cut save used its number up.
    boxes.warnings.clear();
    boxes.errors.clear();
    auto again = openWindow(relayed);
    enterDocument(*again, QStringLiteral("A1"));
    const std::int64_t beforeSave = relay.clientBytes();
    press(*again, Qt::Key_F8);
    EXPECT_GT(relay.clientBytes() - beforeSave, 2 * (linesUnderWay + cutAfterBytes))
        << "the cut came well before the end of the lines";
    EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    const QString saved = again->recordSets().CDS_RedeemMaster().asString(QStringLiteral("MASTERBILLID"));
    EXPECT_NE(saved, number);
    EXPECT_EQ(storedNumbers(database.params()), QStringList{saved});
    EXPECT_EQ(lines(database.params(), saved), noteCount);
    again->close();
}

TEST_F(ConnectionCut, WhileTheLinesOfAnEditedDocumentAreWrittenTheOldDocumentStaysWhole)
{
    const testsupport::ThrowawayDatabase database(server());
    fill(database.params());
    relay::TcpRelay relay(server().port);
    const sql::ConnectionParams relayed = through(relay, server(), database.params());
    QString number;
    {
        auto first = openWindow(relayed);
        enterDocument(*first, QStringLiteral("A1"));
        first->recordSets().CDS_RedeemMaster().setValue(QStringLiteral("NOTE"), QStringLiteral("first"));
        press(*first, Qt::Key_F8);
        ASSERT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
        number = first->recordSets().CDS_RedeemMaster().asString(QStringLiteral("MASTERBILLID"));
        first->close();
    }
    ASSERT_EQ(lines(database.params(), number), noteCount);

    // The clerk unticks the first note and changes the remark.
    const auto edit = [](TFormRedeem &window) {
        press(window, Qt::Key_F7);
        window.recordSets().CDS_RedeemMaster().setValue(QStringLiteral("NOTE"), QStringLiteral("second"));
        window.recordSets().CDS_RedeemSub().first();
        window.entry().toggleTick();
    };
    auto window = openWindow(relayed);
    ASSERT_EQ(window->recordSets().CDS_RedeemMaster().asString(QStringLiteral("MASTERBILLID")), number);
    edit(*window);
    relay.cutAfterClientBytes(linesUnderWay + cutAfterBytes);
    press(*window, Qt::Key_F8);
    ASSERT_EQ(boxes.warnings, QStringList{saveFailed + u'\n' + connectionLost}) << cutNote(relay);
    EXPECT_EQ(window->recordSets().CDS_RedeemMaster().asString(QStringLiteral("NOTE")),
              QStringLiteral("second"));
    EXPECT_EQ(window->recordSets().CDS_RedeemMaster().asString(QStringLiteral("TOTAL_COUNT")),
              QString::number(noteCount - 1));
    // The server rolls the cut transaction back once it sees the client
    // gone; a reader meanwhile sees the stored version all the same.
    EXPECT_EQ(storedNumbers(database.params()), QStringList{number});
    EXPECT_EQ(
        count(database.params(),
              QStringLiteral("select count(*) from REDEEM_MASTER where MASTERBILLID = :n and NOTE = 'first'"),
              number),
        1);
    EXPECT_EQ(lines(database.params(), number), noteCount);
    window->close();
    window.reset();

    boxes.warnings.clear();
    boxes.errors.clear();
    auto again = openWindow(relayed);
    edit(*again);
    press(*again, Qt::Key_F8);
    EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
    EXPECT_TRUE(boxes.questions.isEmpty()) << boxes.questions.join(u'\n').toStdString();
    EXPECT_EQ(storedNumbers(database.params()), QStringList{number});
    EXPECT_EQ(count(database.params(),
                    QStringLiteral(
                        "select count(*) from REDEEM_MASTER where MASTERBILLID = :n and NOTE = 'second'"),
                    number),
              1);
    EXPECT_EQ(lines(database.params(), number), noteCount - 1);
    again->close();
}

// A server of the test's own whose wire is not encrypted, so that the relay
// recognises the commit among the client's packets.
class CommitCut : public ConnectionCut {
  protected:
    void SetUp() override
    {
        ConnectionCut::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        QProcessEnvironment plainWire;
        plainWire.insert(QStringLiteral("REDEEM_TEST_SERVER_WIRE_CRYPT"), QStringLiteral("Disabled"));
        ownServer = std::make_unique<test::OwnServer>(plainWire);
        database = std::make_unique<testsupport::ThrowawayDatabase>(ownServer->coordinates());
        fill(database->params());
        relay = std::make_unique<relay::TcpRelay>(ownServer->coordinates().port);
        relayed = through(*relay, ownServer->coordinates(), database->params());
    }

    void TearDown() override
    {
        ConnectionCut::TearDown();
        relay.reset();
        database.reset();
        ownServer.reset();
    }

    // Saves a new document of every note of A1 with the relay armed to cut
    // at the save's commit; returns its number.
    QString saveCutAtCommit(relay::TcpRelay::AtCommit how, std::function<void()> beforeCut = {},
                            const std::optional<sql::ConnectionParams> &params = {})
    {
        auto window = openWindow(params.value_or(relayed));
        enterDocument(*window, QStringLiteral("A1"));
        relay->cutAtCommit(linesUnderWay, how, std::move(beforeCut));
        press(*window, Qt::Key_F8);
        const QString number =
            window->recordSets().CDS_RedeemMaster().asString(QStringLiteral("MASTERBILLID"));
        EXPECT_EQ(window->recordSets().CDS_RedeemSub().recordCount(), noteCount);
        window->close();
        return number;
    }

    // A new window saves a document of A2 on the same date: its number is
    // one no other document has.
    void anotherDocumentTakesAFreshNumber(const QString &cut)
    {
        boxes.warnings.clear();
        auto window = openWindow(relayed);
        enterDocument(*window, QStringLiteral("A2"));
        press(*window, Qt::Key_F8);
        EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
        const QString number =
            window->recordSets().CDS_RedeemMaster().asString(QStringLiteral("MASTERBILLID"));
        EXPECT_NE(number, cut);
        EXPECT_EQ(lines(database->params(), number), 1);
        window->close();
    }

    // The relayed coordinates with a short lock wait and answer time-out:
    // a call left unanswered is given up after 1 + 3 seconds, and the check
    // that follows a lost commit ends within 3 seconds.
    sql::ConnectionParams impatient() const
    {
        sql::ConnectionParams params = relayed;
        params.lockTimeoutSeconds = 1;
        params.answerTimeoutSeconds = 3;
        return params;
    }

    std::unique_ptr<test::OwnServer> ownServer;
    std::unique_ptr<testsupport::ThrowawayDatabase> database;
    std::unique_ptr<relay::TcpRelay> relay;
    sql::ConnectionParams relayed;
};

// How long a save on a link that fell silent may take in all: opening the
// window and writing the lines, the unanswered commit (1 + 3 seconds) and the
// check after it (3 seconds), with room for a loaded machine. Without a bound
// the window would wait as long as TCP does, which on a silent relay is for
// ever.
constexpr qint64 silentSaveBoundMilliseconds = 60000;
const QString unanswered = QStringLiteral("秒未回應");

TEST_F(CommitCut, ACommitThatWentThroughIsToldAsStoredOnceTheDatabaseSaysSo)
{
    const QString number = saveCutAtCommit(relay::TcpRelay::AtCommit::AnswerDropped);

    ASSERT_EQ(boxes.warnings.size(), 1) << cutNote(*relay);
    const QString told = boxes.warnings.first();
    EXPECT_FALSE(told.startsWith(saveFailed)) << told.toStdString();
    EXPECT_TRUE(told.contains(number + u' ' + storedAfterAll)) << told.toStdString();
    EXPECT_TRUE(told.endsWith(connectionLost)) << told.toStdString();
    EXPECT_EQ(storedNumbers(database->params()), QStringList{number}) << "stored once";
    EXPECT_EQ(lines(database->params(), number), noteCount);
    expectNoNoteTwiceNorStrayLines(database->params());

    anotherDocumentTakesAFreshNumber(number);
    EXPECT_EQ(storedNumbers(database->params()).size(), 2);
    expectNoNoteTwiceNorStrayLines(database->params());
}

TEST_F(CommitCut, ACommitThatNeverArrivedIsToldAsFailedAndTheDocumentSavesOnceAgain)
{
    const QString number = saveCutAtCommit(relay::TcpRelay::AtCommit::Withheld);

    ASSERT_EQ(boxes.warnings.size(), 1) << cutNote(*relay);
    const QString told = boxes.warnings.first();
    EXPECT_TRUE(told.startsWith(saveFailed + u'\n')) << told.toStdString();
    EXPECT_TRUE(told.contains(number + u' ' + notStored)) << told.toStdString();
    EXPECT_TRUE(told.endsWith(connectionLost)) << told.toStdString();
    EXPECT_TRUE(storedNumbers(database->params()).isEmpty());
    EXPECT_EQ(count(database->params(), QStringLiteral("select count(*) from REDEEM_SUB")), 0);

    // Saved again in a new window, the document is stored once, under a
    // number of its own.
    boxes.warnings.clear();
    auto window = openWindow(relayed);
    enterDocument(*window, QStringLiteral("A1"));
    press(*window, Qt::Key_F8);
    EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
    const QString saved = window->recordSets().CDS_RedeemMaster().asString(QStringLiteral("MASTERBILLID"));
    window->close();
    EXPECT_NE(saved, number);
    EXPECT_EQ(storedNumbers(database->params()), QStringList{saved});
    EXPECT_EQ(lines(database->params(), saved), noteCount);
    expectNoNoteTwiceNorStrayLines(database->params());
}

// The commit reaches the server and then the link falls silent, the
// server's end still open: the window gives the connection up after its
// bound, asks afresh, and learns that the commit went through.
TEST_F(CommitCut, ACommitOnALinkThatFellSilentIsGivenUpWithinTheBoundAndAskedAbout)
{
    QElapsedTimer timer;
    timer.start();
    const QString number = saveCutAtCommit(relay::TcpRelay::AtCommit::Silenced, {}, impatient());
    const qint64 took = timer.elapsed();

    ASSERT_EQ(boxes.warnings.size(), 1) << boxes.transcript();
    const QString told = boxes.warnings.first();
    EXPECT_TRUE(told.contains(unanswered)) << told.toStdString();
    EXPECT_TRUE(told.contains(number + u' ' + storedAfterAll)) << told.toStdString();
    EXPECT_LT(took, silentSaveBoundMilliseconds);
    EXPECT_EQ(storedNumbers(database->params()), QStringList{number});
    EXPECT_EQ(lines(database->params(), number), noteCount);
}

// The server is still carrying the commit out (a trigger of the suite takes
// its time) when the window asks: the window's reading waits for it and
// tells what it ended as, never "not stored" for a document that is stored.
TEST_F(CommitCut, ACommitStillRunningWhenTheWindowAsksIsWaitedFor)
{
    sql::Connection(database->params())
        .execute(QStringLiteral(
            "create trigger T_SLOW_COMMIT on transaction commit as\n"
            "declare started timestamp;\n"
            "begin\n"
            "  if (exists(select 1 from REDEEM_MASTER\n"
            "             where RDB$RECORD_VERSION = current_transaction)) then\n"
            "  begin\n"
            "    started = cast('now' as timestamp);\n"
            "    while (datediff(millisecond from started to cast('now' as timestamp)) < 5000) do\n"
            "      started = started;\n"
            "  end\n"
            "end"));
    const QString number = saveCutAtCommit(relay::TcpRelay::AtCommit::Silenced, {}, impatient());

    ASSERT_EQ(boxes.warnings.size(), 1) << boxes.transcript();
    const QString told = boxes.warnings.first();
    const bool stored = storedNumbers(database->params()) == QStringList{number};
    EXPECT_TRUE(stored) << "the server finished the commit it had received";
    EXPECT_EQ(told.contains(number + u' ' + storedAfterAll), stored) << told.toStdString();
    EXPECT_FALSE(told.contains(notStored)) << told.toStdString();
    expectNoNoteTwiceNorStrayLines(database->params());
}

// The whole link falls silent, new connections too: the window cannot learn
// the outcome, says so within its bound, and does not guess.
TEST_F(CommitCut, ACommitOnALinkThatStaysSilentIsToldAsUnknownWithinTheBound)
{
    QElapsedTimer timer;
    timer.start();
    relay::TcpRelay &silencer = *relay;
    const QString number = saveCutAtCommit(
        relay::TcpRelay::AtCommit::Silenced, [&silencer] { silencer.setSilent(true); }, impatient());
    const qint64 took = timer.elapsed();

    ASSERT_EQ(boxes.warnings.size(), 1) << boxes.transcript();
    const QString told = boxes.warnings.first();
    EXPECT_TRUE(told.contains(cannotTell.arg(number))) << told.toStdString();
    EXPECT_TRUE(told.contains(unanswered)) << told.toStdString();
    EXPECT_LT(took, silentSaveBoundMilliseconds);
    relay->setSilent(false);
    EXPECT_EQ(storedNumbers(database->params()), QStringList{number}) << "the server committed all the same";
}

// The database cannot be reached for the whole time the window asks: the
// clerk is told that nobody can tell, not a guess; the database, reached
// later, holds the document once.
TEST_F(CommitCut, ACommitWhoseOutcomeCannotBeLearntIsToldAsUnknown)
{
    relay::TcpRelay &cutter = *relay;
    const QString number =
        saveCutAtCommit(relay::TcpRelay::AtCommit::AnswerDropped, [&cutter] { cutter.setRefusing(true); });

    ASSERT_EQ(boxes.warnings.size(), 1) << cutNote(*relay);
    const QString told = boxes.warnings.first();
    EXPECT_TRUE(told.contains(cannotTell.arg(number))) << told.toStdString();
    EXPECT_FALSE(told.contains(saveFailed)) << told.toStdString();
    EXPECT_FALSE(told.contains(number + u' ' + storedAfterAll)) << told.toStdString();

    relay->setRefusing(false);
    EXPECT_EQ(storedNumbers(database->params()), QStringList{number});
    EXPECT_EQ(lines(database->params(), number), noteCount);
    anotherDocumentTakesAFreshNumber(number);
    expectNoNoteTwiceNorStrayLines(database->params());
}

} // namespace
} // namespace redeem::cashing
