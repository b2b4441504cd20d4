// Statement files written the way banks write them, one for each way a
// bank's file differs from a plain list of cheque payments, ticked against
// account A001's open cheques on a real database: for each file exactly
// which cheques are ticked and what the summary lists, or why the file is
// refused whole.

#include "cashing/document_entry.h"
#include "cashing/document_record_sets.h"
#include "hostfiles/sign_in.h"
#include "platform/sql/connection.h"
#include "schema/module_database.h"
#include "statements/statement_errors.h"
#include "statements/statement_reading.h"
#include "support/firebird_fixture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace redeem::cashing {
namespace {

using statements::CsvProfile;
using statements::StatementFormat;

struct BankFile {
    const char *name;
    const char *file; // in bank_statements/
    StatementFormat format;
    QStringList ticked;
    QString summary; // or, for a file refused whole, a part of the error
    bool refused = false;
    CsvProfile profile = {};
};

CsvProfile big5RocProfile()
{
    CsvProfile profile;
    profile.headerLines = 2;
    profile.dateColumn = 1;
    profile.chequeColumn = 3;
    profile.amountColumn = 4;
    profile.depositColumn = 5;
    profile.dateFormat = QStringLiteral("YYY/MM/DD");
    profile.rocYears = true;
    return profile;
}

CsvProfile signedProfile()
{
    CsvProfile profile;
    profile.encoding = CsvProfile::Encoding::Utf8;
    profile.separator = u';';
    profile.dateColumn = 1;
    profile.chequeColumn = 3;
    profile.amountColumn = 4;
    profile.amounts = CsvProfile::Amounts::Signed;
    profile.decimalMark = u',';
    profile.thousandsMark = u'.';
    profile.dateFormat = QStringLiteral("YYYY-MM-DD");
    return profile;
}

CsvProfile downloadProfile()
{
    CsvProfile profile;
    profile.sheet = 2;
    profile.headerLines = 3;
    profile.dateColumn = 1;
    profile.chequeColumn = 3;
    profile.amountColumn = 4;
    profile.depositColumn = 5;
    return profile;
}

// The summary of both spreadsheet downloads, which hold the same entries.
const QString downloadSummary =
    QStringLiteral("依對帳單勾選 3 張, 票面合計 357800.50.\n"
                   "另有 1 筆非票據付款的項目, 未處理.\n"
                   "未勾選的對帳單項目 1 筆:\n"
                   "票據 1008 (第 8 列), 金額 540000.00, 記帳 2026/12/18: 記帳日期 "
                   "2026/12/18 晚於兌現日期.");

// A001's open cheques 1001 to 1008 drawn on 004-001-123456, on a document
// cashed on 2026/12/17; cheque 1005 is cashed in the stored document
// 202612010001.
class BankStatements : public testing::TestWithParam<BankFile> {
  protected:
    void SetUp() override
    {
        schema::createModuleTables(database.params(), schema::Contents::TablesOnly);
        connection = std::make_unique<sql::Connection>(database.params());
        const std::pair<int, double> notes[] = {{1001, 120000}, {1002, 45800}, {1003, 9800.5},
                                                {1004, 333000}, {1005, 76500}, {1006, 15000},
                                                {1007, 2380},   {1008, 540000}};
        for (const auto &[id, amount] : notes)
            connection->execute(
                QStringLiteral(
                    "insert into CHKPAY (ID, ACNT_ID, ACNT_NO, ADVDATE, AMOUNT, RATE, CURRAMT, CHK_TYPE) "
                    "values (:id, 'A001', '004-001-123456', '2026/12/01', :amount, 1, :amount, '0')"),
                {{"id", id}, {"amount", amount}});
        connection->execute(QStringLiteral("insert into REDEEM_SUB (MASTERBILLID, CHK_ID, CHECKED) "
                                           "values ('202612010001', '1005', 'T')"));
        sets = std::make_unique<DocumentRecordSets>(*connection);
        entry = std::make_unique<DocumentEntry>(*sets, *connection, signIn,
                                                [] { return QDateTime(QDate(2026, 12, 17), QTime(9, 0)); });
        sets->open();
        sets->CDS_RedeemMaster().insert();
        sets->CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A001"));
    }

    QStringList ticked()
    {
        const data::RecordSet &lines = sets->CDS_RedeemSub();
        QStringList numbers;
        for (int row = 0; row < lines.recordCount(); ++row)
            if (lines.valueAt(row, lines.fieldIndex(QStringLiteral("CHECKED"))).toString() ==
                QStringLiteral("T"))
                numbers << lines.valueAt(row, lines.fieldIndex(QStringLiteral("CHK_ID"))).toString();
        return numbers;
    }

    testsupport::ThrowawayDatabase database;
    std::unique_ptr<sql::Connection> connection;
    hostfiles::SignInValues signIn;
    std::unique_ptr<DocumentRecordSets> sets;
    std::unique_ptr<DocumentEntry> entry;
};

TEST_P(BankStatements, TickExactlyWhatTheBankPaidAndListEveryOtherEntryWithItsReason)
{
    const BankFile &bank = GetParam();
    const QString path =
        QStringLiteral(QT_TESTCASE_SOURCEDIR "/bank_statements/") + QString::fromLatin1(bank.file);
    try {
        const StatementMatch match =
            entry->tickFromStatement(statements::readStatement(path, bank.format, bank.profile), path);
        EXPECT_FALSE(bank.refused) << "ticked from a file to refuse";
        EXPECT_EQ(statementSummary(match), bank.summary);
    } catch (const statements::StatementError &error) {
        EXPECT_TRUE(bank.refused) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(bank.summary)) << error.message().toStdString();
    }
    EXPECT_EQ(ticked(), bank.ticked);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BankStatements,
    testing::Values(
        // Two statements of the account and one of another; the cheque's
        // number with leading zeros, in AcctSvcrRef, in RmtInf/Ustrd and in
        // AddtlNtryInf of entries coded as cheques.
        BankFile{"CamtOfTwoStatementsAndAnotherAccount",
                 "camt-two-statements.xml",
                 StatementFormat::Camt053,
                 {"1001", "1002", "1003", "1006"},
                 QStringLiteral("依對帳單勾選 4 張, 票面合計 190600.50.\n"
                                "另有 1 筆非票據付款的項目, 未處理.\n"
                                "另有 1 筆其他帳戶的項目, 未處理.")},
        // A reversal, a pending and an information entry, a payment after
        // the cashing date, a charge beside a cheque, another currency, and
        // a batch of two cheques, one of them cashed by a stored document.
        BankFile{
            "CamtWithReversalPendingChargesAndCurrency",
            "camt-reversal-pending.xml",
            StatementFormat::Camt053,
            {"1002", "1003"},
            QStringLiteral(
                "依對帳單勾選 2 張, 票面合計 55600.50.\n"
                "未勾選的對帳單項目 6 筆:\n"
                "票據 1004 (第 15 行), 金額 333000.00, 記帳 2026/12/10: 銀行已沖正此筆付款.\n"
                "票據 1006 (第 33 行), 金額 15000.00: 銀行尚未入帳 (PDNG).\n"
                "票據 1007 (第 41 行), 金額 2380.00, 記帳 2026/12/12: 銀行尚未入帳 (INFO).\n"
                "票據 1008 (第 49 行), 金額 540000.00, 記帳 2026/12/18: 記帳日期 2026/12/18 晚於兌現日期.\n"
                "票據 1001 (第 70 行), 金額 120000.00, 記帳 2026/12/14: 幣別 USD 與帳戶幣別不同.\n"
                "票據 1005 (第 85 行), 金額 76500.00, 記帳 2026/12/15: 重複付款: 已於兌現單 202612010001 "
                "兌現.")},
        BankFile{"CamtOfAnotherAccountOnly",
                 "camt-other-account.xml",
                 StatementFormat::Camt053,
                 {},
                 QStringLiteral("不是帳號 004-001-123456 的對帳單, 檔案中的帳號: 012-552-778899"),
                 true},
        // Two statements; numbers in :86: (over two lines), a reversal RD,
        // a garbled amount, and a cheque paid twice.
        BankFile{
            "Mt940OfTwoStatements",
            "mt940-two-statements.sta",
            StatementFormat::Mt940,
            {"1001", "1002", "1003"},
            QStringLiteral(
                "依對帳單勾選 3 張, 票面合計 175600.50.\n"
                "另有 1 筆非票據付款的項目, 未處理.\n"
                "未勾選的對帳單項目 3 筆:\n"
                "票據 1004 (第 21 行), 金額 333000.00, 記帳 2026/12/16: 銀行已沖正此筆付款.\n"
                "項目 (第 24 行): 無法讀出: 金額無法讀出: '12X00,00NCHK1006'.\n"
                "票據 1002 (第 25 行), 金額 45800.00, 記帳 2026/12/16: 重複付款: 對帳單中已付過此票據.")},
        // CHECKNUM beside REFNUM, a transfer whose REFNUM is a cheque's
        // number, DTUSER before DTPOSTED, a number in MEMO, a deposit.
        BankFile{
            "OfxWithRefnumAndPostingDates",
            "ofx-refnum.ofx",
            StatementFormat::Ofx,
            {"1001", "1004"},
            QStringLiteral(
                "依對帳單勾選 2 張, 票面合計 453000.00.\n"
                "另有 2 筆非票據付款的項目, 未處理.\n"
                "未勾選的對帳單項目 1 筆:\n"
                "票據 1003 (第 58 行), 金額 9800.50, 記帳 2026/12/18: 記帳日期 2026/12/18 晚於兌現日期.")},
        // Big5 with dates of the Republic of China, amounts grouped by
        // thousands, a deposit of a cheque, a fee and a date that does not
        // read.
        BankFile{
            "Big5CsvWithRocDates",
            "csv-big5-roc.csv",
            StatementFormat::Csv,
            {"1003", "1004"},
            QStringLiteral(
                "依對帳單勾選 2 張, 票面合計 342800.50.\n"
                "另有 2 筆非票據付款的項目, 未處理.\n"
                "未勾選的對帳單項目 2 筆:\n"
                "票據 1006 (第 7 行), 金額 15000.00: 無法讀出: 日期 '115/13/09' 不合日期格式 民國 "
                "YYY/MM/DD.\n"
                "票據 1008 (第 8 行), 金額 540000.00, 記帳 2026/12/18: 記帳日期 2026/12/18 晚於兌現日期."),
            false,
            big5RocProfile()},
        // One column of signed amounts, with the decimal comma.
        BankFile{"CsvOfSignedAmounts",
                 "csv-signed.csv",
                 StatementFormat::Csv,
                 {"1001", "1002"},
                 QStringLiteral("依對帳單勾選 2 張, 票面合計 165800.00.\n"
                                "另有 2 筆非票據付款的項目, 未處理."),
                 false,
                 signedProfile()},
        // Bank downloads in Excel's formats, made by make_spreadsheets.py:
        // the second sheet, dates stored as dates and one written as text,
        // a cheque number stored as a number, a deposit of a cheque.
        BankFile{"XlsxDownload",
                 "xlsx-download.xlsx",
                 StatementFormat::Xlsx,
                 {"1003", "1004", "1006"},
                 downloadSummary,
                 false,
                 downloadProfile()},
        BankFile{"XlsDownload",
                 "xls-download.xls",
                 StatementFormat::Xls,
                 {"1003", "1004", "1006"},
                 downloadSummary,
                 false,
                 downloadProfile()}),
    [](const testing::TestParamInfo<BankFile> &info) { return std::string(info.param.name); });

} // namespace
} // namespace redeem::cashing
