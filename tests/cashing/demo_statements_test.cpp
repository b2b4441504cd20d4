// The demo's statement files tick the cheques they pay among account
// A001's candidates in the demo database, each with one entry whose amount
// differs from its cheque.

#include "cashing/document_entry.h"
#include "cashing/document_record_sets.h"
#include "demo/demo_statements.h"
#include "hostfiles/sign_in.h"
#include "platform/sql/connection.h"
#include "schema/module_database.h"
#include "statements/statement_reading.h"
#include "support/firebird_fixture.h"
#include "support/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace redeem::cashing {
namespace {

struct DemoStatement {
    const char *file;
    statements::StatementFormat format;
    QStringList ticked;
    QString differing;
};

class DemoStatements : public testing::TestWithParam<DemoStatement> {};

TEST_P(DemoStatements, TickWhatTheyPayAmongTheCandidatesOfA001)
{
    testsupport::ThrowawayDatabase database;
    schema::createModuleTables(database.params(), schema::Contents::WithDemoData);
    QTemporaryDir dir;
    const QString hostDirectory = dir.path() + u'/';
    demo::writeDemoStatements(hostDirectory);

    sql::Connection connection(database.params());
    DocumentRecordSets sets(connection);
    hostfiles::SignInValues signIn;
    DocumentEntry entry(sets, connection, signIn, [] { return QDateTime(QDate(2026, 12, 17), QTime(9, 0)); });
    sets.open();
    sets.CDS_RedeemMaster().insert();
    sets.CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A001"));

    const QString path = hostDirectory + QString::fromLatin1(GetParam().file);
    const StatementMatch match = entry.tickFromStatement(
        statements::readStatement(path, GetParam().format,
                                  statements::CsvProfileFile(hostDirectory).load(QStringLiteral("A001"))),
        path);

    QStringList ticked;
    double total = 0;
    const data::RecordSet &lines = sets.CDS_RedeemSub();
    for (int row = 0; row < lines.recordCount(); ++row)
        if (lines.valueAt(row, lines.fieldIndex(QStringLiteral("CHECKED"))).toString() ==
            QStringLiteral("T")) {
            ticked << lines.valueAt(row, lines.fieldIndex(QStringLiteral("CHK_ID"))).toString();
            total += lines.valueAt(row, lines.fieldIndex(QStringLiteral("AMOUNT"))).toDouble();
        }
    EXPECT_EQ(ticked, GetParam().ticked);
    EXPECT_EQ(sets.CDS_RedeemMaster().value(QStringLiteral("TOTAL_AMOUNT")).toDouble(), total);
    EXPECT_EQ(match.tickedTotal, total);
    ASSERT_EQ(match.leftAlone.size(), 1);
    EXPECT_EQ(match.leftAlone.first().reason, LeftAloneReason::OtherAmount);
    EXPECT_EQ(match.leftAlone.first().entry.chequeNumber, GetParam().differing);
}

INSTANTIATE_TEST_SUITE_P(Files, DemoStatements,
                         testing::Values(DemoStatement{"statement-A001.xml",
                                                       statements::StatementFormat::Camt053,
                                                       {"1001", "1002", "1005", "1010"},
                                                       "1007"},
                                         DemoStatement{"statement-A001.csv",
                                                       statements::StatementFormat::Csv,
                                                       {"1003", "1004", "1006", "1009"},
                                                       "1008"}));

} // namespace
} // namespace redeem::cashing
