// The stand-in voucher program as the demo's round trip needs it: it records
// what it was given and stores the document's voucher in both voucher
// tables, replacing one made before.

#include "platform/sql/connection.h"
#include "schema/module_database.h"
#include "support/bounded_process.h"
#include "support/firebird_fixture.h"
#include "support/host_files.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace redeem {
namespace {

// Gives each test a fresh database and host directory holding one document that already has a
// voucher, OLD1. The program under test runs as a separate process, so the tests see its work only
// through the database and its log.
class StandInVoucherProgram : public testing::Test {
  protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // host directory.
        ASSERT_TRUE(host.isValid());
        schema::createModuleTables(database.params(), schema::Contents::TablesOnly);
        // Has to be there before the program starts, which is told only the host directory and not
        // the database.
        test::writeConnectionDefinition(hostDirectory, database.params().database);
        sql::Connection connection(database.params());
        // The account 2131-01 occurs only here, so its appearance in a voucher row shows that this
        // record was read; 1102-01 stands in the document as well.
        connection.execute(
            QStringLiteral("insert into BANK_ACCOUNT (ACNT_ID, BANKSUB, BROWSUB) values ('A1', "
                           "'1102-01', '2131-01')"));
        connection.execute(
            QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE, ACNT_ID, "
                           "TOTAL_CURRAMT, MAIN_ACCNO) values ('202612170001', '2026/12/17', 'A1', "
                           "150.5, '1102-01')"));
        // The earlier voucher has a row in each table, so a replacement that cleared only one of
        // them would show.
        connection.execute(
            QStringLiteral("insert into ACC_MAIN (MASTERBILLID, SOURCE_ID, SOURCE_FLAG) values "
                           "('OLD1', '202612170001', 'S')"));
        connection.execute(QStringLiteral("insert into ACC_MAST (MASTERBILLID, ITEM_NO) values ('OLD1', 1)"));
    }

    test::ProcessOutcome run(const QStringList &arguments) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("REDEEM_STANDIN_HOST_DIRECTORY"), hostDirectory);
        return test::runBounded(QStringLiteral(REDEEM_BIN_DIR "/vouchpost"), arguments, environment);
    }

    QStringList rows(const QString &statement) const
    {
        // Opens a new connection for each call, so the result is what the program has committed
        // and not an older view. Values are joined with a bar, as in "OLD1|1".
        QStringList found;
        for (const QList<QVariant> &row : sql::Connection(database.params()).query(statement).rows) {
            QStringList values;
            for (const QVariant &value : row)
                values << value.toString();
            found << values.join(u'|');
        }
        return found;
    }

    // The argument lists the program recorded, in order.
    QList<QStringList> received() const
    {
        QFile log(hostDirectory + QStringLiteral("standins.log"));
        QList<QStringList> found;
        // Without a log the list is empty, so a program that recorded nothing fails the comparison
        // with the expected arguments.
        if (!log.open(QIODevice::ReadOnly))
            return found;
        for (const QByteArray &line : log.readAll().split('\n'))
            if (!line.isEmpty()) {
                QStringList arguments;
                for (const QJsonValue &argument :
                     QJsonDocument::fromJson(line).object().value(QStringLiteral("arguments")).toArray())
                    arguments << argument.toString();
                found << arguments;
            }
        return found;
    }

    testsupport::ThrowawayDatabase database;
    QTemporaryDir host;
    const QString hostDirectory = host.path() + u'/';
};

TEST_F(StandInVoucherProgram, StoresTheVoucherOfTheDocumentInPlaceOfAnEarlierOne)
{
    const test::ProcessOutcome outcome = run({QStringLiteral("202612170001"), QStringLiteral("S")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    // The query has no condition, so the single row also proves that OLD1 is gone. The new number
    // is the document's with a V in front.
    EXPECT_EQ(
        rows(QStringLiteral("select MASTERBILLID, BILL_DATE, SOURCE_ID, SOURCE_FLAG, REMARK from ACC_MAIN")),
        QStringList{QStringLiteral("V202612170001|2026/12/17|202612170001|S|應付票據兌現 202612170001")});
    // Sorted by ITEM_NO: the first row debits 150.5 and the second credits the same amount, so the
    // voucher balances at the document's total. A detail row left over from OLD1 would appear here
    // too.
    EXPECT_EQ(
        rows(QStringLiteral("select MASTERBILLID, ITEM_NO, ACC_NO, DEBIT, CREDIT from ACC_MAST order by 2")),
        (QStringList{QStringLiteral("V202612170001|1|2131-01|150.5|0"),
                     QStringLiteral("V202612170001|2|1102-01|0|150.5")}));
    EXPECT_EQ(received(),
              QList<QStringList>{(QStringList{QStringLiteral("202612170001"), QStringLiteral("S")})});
}

TEST_F(StandInVoucherProgram, RecordsEvenWhatItCannotUse)
{
    // The first call lacks the document number, and the second names a document that REDEEM_MASTER
    // does not hold.
    const QList<QStringList> cases = {{QStringLiteral("S")},
                                      {QStringLiteral("202612179999"), QStringLiteral("S")}};
    for (const QStringList &arguments : cases) {
        const test::ProcessOutcome outcome = run(arguments);
        ASSERT_TRUE(outcome.finished);
        EXPECT_NE(outcome.exitCode, 0) << arguments.join(u' ').toStdString();
    }
    // Both runs write to the same log, so the second must add to it without replacing the first
    // entry.
    EXPECT_EQ(received(), cases);
    // A run that fails must leave the earlier voucher in place, so nothing may be removed before
    // the document is known to exist.
    EXPECT_EQ(rows(QStringLiteral("select MASTERBILLID from ACC_MAIN")), QStringList{QStringLiteral("OLD1")});
}

} // namespace
} // namespace redeem
