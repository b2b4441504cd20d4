// Saves far from the server: against the private server through a relay
// that counts the client's requests. Many lines go to the server together,
// so what a save stores, and what it stores when the database refuses one
// line among thousands, is checked across whole and partial blocks.

#include "cashing/document_numbering.h"
#include "cashing/document_record_sets.h"
#include "cashing/document_saving.h"
#include "platform/sql/connection.h"
#include "relay/tcp_relay.h"
#include "schema/module_database.h"
#include "support/firebird_fixture.h"
#include "support/qt_printers.h"
#include "support/recording_message_boxes.h"
#include "support/row_texts.h"

#include <gtest/gtest.h>

#include <memory>

namespace redeem::cashing {
namespace {

using data::RecordSet;

const QString failed = QStringLiteral("交易失敗..!");

class RemoteSave : public testsupport::PrivateServerTest {
  protected:
    void SetUp() override
    {
        PrivateServerTest::SetUp();
        if (IsSkipped())
            return;
        database = std::make_unique<testsupport::ThrowawayDatabase>(server());
        schema::createModuleTables(database->params(), schema::Contents::TablesOnly);
        direct = std::make_unique<sql::Connection>(database->params());
        direct->execute(QStringLiteral("insert into BANK_ACCOUNT (ACNT_ID, NOW_AMT, BANKSUB) "
                                       "values ('A1', 1e12, '1102-01')"));
        relay = std::make_unique<relay::TcpRelay>(server().port);
        sql::ConnectionParams relayed = database->params();
        relayed.database.replace(QStringLiteral("/%1:").arg(server().port),
                                 QStringLiteral("/%1:").arg(relay->port()));
        connection1 = std::make_unique<sql::Connection>(relayed);
        connection2 = std::make_unique<sql::Connection>(relayed);
        sets = std::make_unique<DocumentRecordSets>(*connection1);
        const DocumentNumbering::ConnectionSource second = [this]() -> sql::Connection & {
            return *connection2;
        };
        numbering = std::make_unique<DocumentNumbering>(*sets, second);
        saving = std::make_unique<DocumentSaving>(*sets, *connection1, second, *numbering, boxes);
        sets->open();
    }

    // A new document of `count` lines, every seventh one left unticked, each
    // column of each line distinct (a Big5 name among them); the stored form
    // of each ticked line as storedLines() gives it.
    QStringList beginDocument(int count)
    {
        lines().removeAll();
        master().insert();
        master().setValue(QStringLiteral("BILL_DATE"), QStringLiteral("2026/12/17"));
        master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
        master().setValue(QStringLiteral("MASTERBILLID"), QStringLiteral("20261217xxxx"));
        QStringList expected;
        double total = 0;
        int ticked = 0;
        for (int at = 1; at <= count; ++at) {
            const bool tick = at % 7 != 0;
            const QString n = QString::number(at);
            const QList<std::pair<const char *, QVariant>> line = {
                {"CHK_ID", QStringLiteral("C") + n},
                {"PROVIDER_ID", QStringLiteral("P") + n},
                {"PROVIDER_NAME", QStringLiteral("供應商碁%1").arg(at)},
                {"EXPDATE", QStringLiteral("2026/12/%1").arg(10 + at % 20)},
                {"ADVDATE", QStringLiteral("2026/11/%1").arg(10 + at % 19)},
                {"AMOUNT", at + 0.25},
                {"MONEY_ID", QStringLiteral("M") + QString::number(at % 3)},
                {"RATE", 30.5},
                {"CURRAMT", (at + 0.25) * 30.5},
                {"REMARK", QStringLiteral("R") + n},
                {"KEYINTIME", QStringLiteral("10:%1").arg(at % 60)},
                {"CHECKED", tick ? QStringLiteral("T") : QStringLiteral("F")},
            };
            lines().append();
            lines().setValue(QStringLiteral("MASTERBILLID"), QStringLiteral("20261217xxxx"));
            QStringList stored;
            for (const auto &[column, value] : line) {
                lines().setValue(QString::fromLatin1(column), value);
                stored << value.toString();
            }
            lines().post();
            if (tick) {
                expected << stored.join(u'|');
                total += (at + 0.25) * 30.5;
                ++ticked;
            }
        }
        master().setValue(QStringLiteral("TOTAL_COUNT"), double(ticked));
        master().setValue(QStringLiteral("TOTAL_CURRAMT"), total);
        expected.sort();
        return expected;
    }

    QStringList storedLines(const QString &number)
    {
        const data::RecordTable rows = direct->query(
            QStringLiteral("select CHK_ID, PROVIDER_ID, PROVIDER_NAME, EXPDATE, ADVDATE, AMOUNT, MONEY_ID, RATE, "
                           "CURRAMT, REMARK, KEYINTIME, CHECKED from REDEEM_SUB where MASTERBILLID = :n"),
            {{"n", number}});
        QStringList found = testsupport::rowTexts(rows);
        found.sort();
        return found;
    }

    qint64 count(const QString &statement)
    {
        return direct->query(statement).rows.value(0).value(0).toLongLong();
    }

    // Requests the save sent, from F8 to its end.
    std::int64_t save()
    {
        const std::int64_t before = relay->clientRequests();
        master().post();
        return relay->clientRequests() - before;
    }

    QString number() { return master().asString(QStringLiteral("MASTERBILLID")); }
    RecordSet &master() { return sets->CDS_RedeemMaster(); }
    RecordSet &lines() { return sets->CDS_RedeemSub(); }

    std::unique_ptr<testsupport::ThrowawayDatabase> database;
    std::unique_ptr<sql::Connection> direct;
    std::unique_ptr<relay::TcpRelay> relay;
    std::unique_ptr<sql::Connection> connection1;
    std::unique_ptr<sql::Connection> connection2;
    test::RecordingMessageBoxes boxes;
    std::unique_ptr<DocumentRecordSets> sets;
    std::unique_ptr<DocumentNumbering> numbering;
    std::unique_ptr<DocumentSaving> saving;
};

// One line, a little over two blocks, and blocks that do not divide evenly.
TEST_F(RemoteSave, StoresExactlyTheTickedLinesWithEveryColumn)
{
    struct Case {
        int lines; // every seventh unticked: 1, 250 and 2,501 ticked
    };
    for (const Case &each : {Case{1}, Case{291}, Case{2917}}) {
        SCOPED_TRACE(each.lines);
        const QStringList expected = beginDocument(each.lines);
        save();
        EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
        EXPECT_EQ(storedLines(number()), expected);
        EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER where MASTERBILLID = '%1'").arg(number())),
                  1);
        boxes.warnings.clear();
    }
}

TEST_F(RemoteSave, ALineTheDatabaseRefusesAmongThousandsStoresNothingAndIsTold)
{
    direct->execute(QStringLiteral("alter table REDEEM_SUB add constraint NOT_C2346 check (CHK_ID <> 'C2346')"));
    beginDocument(3000);
    save();

    ASSERT_EQ(boxes.warnings.size(), 1);
    EXPECT_TRUE(boxes.warnings.first().startsWith(failed)) << boxes.warnings.first().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_SUB")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER")), 0);
}

// The shape of a save's cost, not its time: the lines travel many to a
// request, so a hundred times the lines costs about one request per
// hundred more, never one per line.
TEST_F(RemoteSave, TheRequestsOfASaveBarelyGrowWithItsLines)
{
    beginDocument(11); // 10 ticked
    const std::int64_t few = save();
    beginDocument(1166); // 1,000 ticked
    const std::int64_t many = save();
    ASSERT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
    EXPECT_LE(many - few, 1 + 990 / 100) << few << " requests for 10 lines, " << many << " for 1,000";
    EXPECT_LE(few, 15);
}

// Far from the server the first save of a window would also prepare every
// statement a save runs, a request each; prepared once a document is begun,
// it costs what every later save does.
TEST_F(RemoteSave, ASavePreparedAheadCostsNoMoreTheFirstTimeThanTheNext)
{
    beginDocument(2);
    saving->prepareAhead();
    const std::int64_t first = save();
    beginDocument(2);
    const std::int64_t next = save();
    ASSERT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
    // A request more or less as the server's answers happen to interleave.
    EXPECT_LE(first, next + 1) << first << " requests the first time, " << next << " the next";
    EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER")), 2);
}

} // namespace
} // namespace redeem::cashing
