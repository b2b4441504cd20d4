// The demo's statement files, in the format chosen for them as the dialog
// chooses it, tick exactly the cheques they pay among account A001's
// candidates in the demo database, and the summary lists every other entry
// with its reason.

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

// Each row of the suite names one statement file, the format it must be recognised as, the cheque
// numbers it should tick and the exact summary text. The test builds a fresh demo database and
// writes the files, then begins a document for A001, which lists the account's open cheques as
// lines. The file is read and matched against those lines, and the ticks left there are compared
// with the header total, the match total and the summary.
struct DemoStatement {
    const char *file;
    statements::StatementFormat format;
    QStringList ticked;
    QString summary;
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
    // The fixed clock sets the cashing date, which bounds the candidates, so the result does not
    // depend on the day the test runs. The entry is built before the sets open so that its rules
    // apply to the insert below.
    DocumentEntry entry(sets, connection, signIn, [] { return QDateTime(QDate(2026, 12, 17), QTime(9, 0)); });
    sets.open();
    sets.CDS_RedeemMaster().insert();
    // Setting the account lists its open cheques as lines. It has to come before
    // tickFromStatement, which ticks lines already listed.
    sets.CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A001"));

    const QString path = hostDirectory + QString::fromLatin1(GetParam().file);
    // A wrong format ends the test here, because the file is read below in the format the row
    // expects.
    ASSERT_EQ(int(statements::formatOfFile(path)), int(GetParam().format));
    const StatementMatch match = entry.tickFromStatement(
        statements::readStatement(path, GetParam().format,
                                  statements::CsvProfileFile(hostDirectory).load(QStringLiteral("A001"))),
        path);

    QStringList ticked;
    // Recomputed from the ticked lines alone, so the header total and the match total are each
    // checked against the grid instead of only against each other.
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
    EXPECT_EQ(statementSummary(match), GetParam().summary);
}

// Each row runs on its own database, so two files may tick the same cheque. The OFX row adds 1007
// at 2380.00 and 1008 at 540000.00 to 542380.00. The XML file states 2830.00 for 1007 and the CSV
// file 504000.00 for 1008, so there the amounts differ and the cheque is listed with both figures
// instead of ticked.
INSTANTIATE_TEST_SUITE_P(
    Files, DemoStatements,
    testing::Values(
        DemoStatement{
            "statement-A001.xml",
            statements::StatementFormat::Camt053,
            {"1001", "1002", "1005"},
            QStringLiteral(
                "依對帳單勾選 3 張, 票面合計 242300.00.\n"
                "另有 1 筆非票據付款的項目, 未處理.\n"
                "未勾選的對帳單項目 2 筆:\n"
                "票據 1007 (第 28 行), 金額 2830.00, 記帳 2026/12/10: 票面金額不符: 對帳單 2830.00, "
                "票據 2380.00.\n"
                "票據 1010 (第 31 行), 金額 12345.67, 記帳 2026/12/10: 銀行已沖正此筆付款.")},
        DemoStatement{
            "statement-A001.txt",
            statements::StatementFormat::Mt940,
            {"1003", "1004", "1006"},
            QStringLiteral("依對帳單勾選 3 張, 票面合計 357800.50.\n另有 1 筆非票據付款的項目, 未處理.")},
        DemoStatement{
            "statement-A001.ofx",
            statements::StatementFormat::Ofx,
            {"1007", "1008"},
            QStringLiteral("依對帳單勾選 2 張, 票面合計 542380.00.\n另有 1 筆非票據付款的項目, 未處理.")},
        DemoStatement{
            "statement-A001.csv",
            statements::StatementFormat::Csv,
            {"1003", "1004", "1006", "1009"},
            QStringLiteral("依對帳單勾選 4 張, 票面合計 445800.50.\n"
                           "另有 2 筆非票據付款的項目, 未處理.\n"
                           "未勾選的對帳單項目 1 筆:\n"
                           "票據 1008 (第 7 行), 金額 504000.00, 記帳 2026/12/11: 票面金額不符: 對帳單 "
                           "504000.00, 票據 540000.00.")},
        DemoStatement{
            "statement-A001.xlsx",
            statements::StatementFormat::Xlsx,
            {"1001", "1002", "1010"},
            QStringLiteral("依對帳單勾選 3 張, 票面合計 178145.67.\n另有 1 筆非票據付款的項目, 未處理.")}));

} // namespace
} // namespace redeem::cashing
