// Bank statements in each format yield their cheque payments; files that
// are not statements of the chosen format fail naming the file.

#include "statements/statement_errors.h"
#include "statements/statement_reading.h"
#include "support/statement_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace redeem::statements {
namespace {

using testsupport::WrittenEntry;

// Writes statement files to a temporary directory, reads them with readStatement and checks the
// cheque payments, the other entries or the error that comes back. Valid files in four formats are
// generated from the one list below, so they must all give the same payments. Damaged input is
// written out as literal bytes in two tables: one for files that fail as a whole, one for files
// that lose a single entry and keep the rest. Both name the expected line and a part of the
// message, so other wording can change freely. The last test covers the CSV settings stored for
// each account.
const QList<WrittenEntry> written = {
    {QStringLiteral("1001"), 120000, QStringLiteral("2026/12/01")},
    {QString(), -5000, QStringLiteral("2026/12/02")}, // a deposit
    {QStringLiteral("AB-77"), 9800.5, QStringLiteral("2026/12/03")},
};

// Holds just the parts of an entry that the tests compare, so a mismatch in line or problem does
// not disturb them. The amount is in cents.
struct Payment {
    QString chequeNumber;
    Cents amount;
    QString bookingDate;
    bool operator==(const Payment &) const = default;
};

QList<Payment> paymentsOf(const Statement &statement)
{
    QList<Payment> payments;
    for (const StatementEntry &entry : statement.entries)
        if (entry.kind == EntryKind::ChequePayment)
            payments.append({entry.chequeNumber, entry.amount, entry.bookingDate});
    return payments;
}

// Gives the lines in the same order as paymentsOf gives the payments, so the two results can be
// matched by position.
QList<int> paymentLines(const Statement &statement)
{
    QList<int> lines;
    for (const StatementEntry &entry : statement.entries)
        if (entry.kind == EntryKind::ChequePayment)
            lines << entry.line;
    return lines;
}

// Unreadable entries are not counted here, so an entry that failed to read cannot pass for a
// deposit.
qsizetype otherEntries(const Statement &statement)
{
    return std::count_if(statement.entries.begin(), statement.entries.end(),
                         [](const StatementEntry &entry) { return entry.kind == EntryKind::Other; });
}

class StatementReadingTest : public testing::TestWithParam<StatementFormat> {
  protected:
    QTemporaryDir dir;
};

TEST_P(StatementReadingTest, YieldsEachChequePaymentAndCountsTheOtherEntries)
{
    // The written amounts are in whole units and come back in cents: 120000 becomes 12000000 and
    // 9800.5 becomes 980050.
    const QString path = testsupport::writeStatement(dir.path(), GetParam(), written);
    const Statement statement = readStatement(path, GetParam(), testsupport::writtenCsvProfile());
    EXPECT_EQ(paymentsOf(statement),
              QList<Payment>({{"1001", 12000000, "2026/12/01"}, {"AB-77", 980050, "2026/12/03"}}));
    // The one other entry is the deposit, written as a negative amount.
    EXPECT_EQ(otherEntries(statement), 1);
}

INSTANTIATE_TEST_SUITE_P(EachFormat, StatementReadingTest,
                         testing::Values(StatementFormat::Camt053, StatementFormat::Mt940,
                                         StatementFormat::Ofx, StatementFormat::Csv));

TEST(Camt053Reading, EachChequeOfABatchEntryKeepsItsOwnAmountAndLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("batch.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One entry of 300 covers two cheques of 100 and 200, each on a line of its own. The booking
    // date is given with a time, which the reader has to drop.
    file.write(
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt><Stmt>\n"
        "<Ntry><Amt Ccy=\"TWD\">300</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><DtTm>2026-12-05T10:00:00"
        "</DtTm></BookgDt><NtryDtls>\n"
        "<TxDtls><Refs><ChqNb>7</ChqNb></Refs><AmtDtls><TxAmt><Amt Ccy=\"TWD\">100</Amt></TxAmt></AmtDtls>"
        "</TxDtls>\n"
        "<TxDtls><Refs><ChqNb>8</ChqNb></Refs><AmtDtls><TxAmt><Amt Ccy=\"TWD\">200</Amt></TxAmt></AmtDtls>"
        "</TxDtls>\n"
        "</NtryDtls></Ntry></Stmt></BkToCstmrStmt></Document>\n");
    // Closing writes out what is still buffered; without it the reader could find a file that is
    // empty or cut short.
    file.close();
    const Statement statement = readStatement(path, StatementFormat::Camt053, {});
    EXPECT_EQ(paymentsOf(statement),
              QList<Payment>({{"7", 10000, "2026/12/05"}, {"8", 20000, "2026/12/05"}}));
    EXPECT_EQ(paymentLines(statement), QList<int>({3, 4}));
}

struct BadInput {
    const char *name;
    StatementFormat format;
    QByteArray bytes;
    const char *problem; // a part of the message beside the file's name
    int line;            // 0: the message names no line
    // Rows that say nothing about a profile get this one; the formats other than CSV carry it
    // along as well.
    CsvProfile profile = testsupport::writtenCsvProfile();
};

CsvProfile profileNamingColumn(int column)
{
    CsvProfile profile = testsupport::writtenCsvProfile();
    profile.amountColumn = column;
    return profile;
}

CsvProfile utf8Profile()
{
    CsvProfile profile = testsupport::writtenCsvProfile();
    profile.encoding = CsvProfile::Encoding::Utf8;
    // Column numbers are counted from 1, and 0 stands for a column the file does not have.
    profile.depositColumn = 0; // the UTF-8 files below have no column of deposits
    return profile;
}

class BadStatementTest : public testing::TestWithParam<BadInput> {};

TEST_P(BadStatementTest, FailsNamingTheFileAndTheLineWhereKnown)
{
    const BadInput &bad = GetParam();
    QTemporaryDir dir;
    // The name is not plain ASCII, so opening the file and quoting its path in the message are
    // both tested with such characters.
    const QString path = dir.filePath(QStringLiteral("銀行對帳單.dat"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bad.bytes);
    file.close();
    // The error is caught by hand because the test has to look into its message. An exception of
    // another type is not caught here and fails the test.
    try {
        readStatement(path, bad.format, bad.profile);
        FAIL() << "read without an error";
    } catch (const StatementError &error) {
        // The message starts with the path, followed by the line number where one is known.
        const QString expectedStart = bad.line > 0
                                          ? QStringLiteral("對帳單檔案 %1 第 %2 行: ").arg(path).arg(bad.line)
                                          : QStringLiteral("對帳單檔案 %1: ").arg(path);
        EXPECT_TRUE(error.message().startsWith(expectedStart)) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(bad.problem)))
            << error.message().toStdString();
    }
}

const QByteArray utf8Csv =
    QStringLiteral("記帳日,摘要,支票號碼,支出金額\r\n2026/12/01,付款,1,100\r\n").toUtf8();

INSTANTIATE_TEST_SUITE_P(
    Table, BadStatementTest,
    testing::Values(
        BadInput{"EmptyFile", StatementFormat::Camt053, "  \n", "檔案是空的", 0},
        BadInput{"NotXml", StatementFormat::Camt053, "hello\n", "", 1},
        BadInput{"OtherXmlMessage", StatementFormat::Camt053,
                 "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\"/>", "不是 camt.053", 1},
        BadInput{
            "BrokenXml", StatementFormat::Camt053,
            "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\n<BkToCstmrStmt><Stmt>\n"
            "<Ntry><Amt>1</Amt>\n</Stmt>",
            "", 4},
        BadInput{"CamtWithoutEntries", StatementFormat::Camt053,
                 "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"/>", "沒有任何", 0},
        BadInput{"NotMt940", StatementFormat::Mt940, "garbage\nmore\n", "MT940", 1},
        BadInput{"Mt940EntryBeforeItsAccount", StatementFormat::Mt940,
                 ":20:X\r\n:61:2612011201D1,00NCHK1\r\n", ":25:", 2},
        BadInput{"TooLarge", StatementFormat::Camt053, QByteArray(largestStatementFile + 1, ' '), "50.0 MB",
                 0},
        BadInput{"NotOfx", StatementFormat::Ofx, "garbage\nmore\n", "OFX", 0},
        BadInput{"NotXlsx", StatementFormat::Xlsx, "garbage\nmore\n", "Excel", 0},
        BadInput{"NotXls", StatementFormat::Xls, "garbage\nmore\n", "Excel", 0},
        // A Big5 lead byte followed by a comma, which cannot trail it.
        BadInput{"CsvNotBig5", StatementFormat::Csv, "date,memo,no,amount\n2026/12/01,\xa4,1,100\n", "Big5",
                 2},
        BadInput{"CsvNotUtf8", StatementFormat::Csv, "date,memo,no,amount\n2026/12/01,\xc3\x28,1,100\n",
                 "UTF-8", 2, utf8Profile()},
        BadInput{"CsvProfileNamesAMissingColumn", StatementFormat::Csv,
                 QStringLiteral("記帳日,摘要,支票號碼,支出金額\r\n2026/12/01,付款,1,100\r\n").toUtf8(),
                 "第 9 欄", 2,
                 [] {
                     // The file has four columns, so column 9 is missing from its one data line
                     // and the file fails as a whole. The profile is built in place because two of
                     // its settings differ from the usual one.
                     CsvProfile profile = profileNamingColumn(9);
                     profile.encoding = CsvProfile::Encoding::Utf8;
                     return profile;
                 }()}),
    [](const testing::TestParamInfo<BadInput> &info) { return std::string(info.param.name); });

// A row gives the file, the line and reason of its one unreadable entry, and the payments that
// must still be found around it.
struct OddEntry {
    const char *name;
    StatementFormat format;
    QByteArray bytes;
    int line;
    const char *problem; // a part of the reason
    QList<Payment> stillPaid;
    // The default differs from that of BadInput: the CSV rows here are mostly UTF-8 and have no
    // column of deposits.
    CsvProfile profile = utf8Profile();
};

class OddEntryTest : public testing::TestWithParam<OddEntry> {};

// An entry that cannot be read is kept with its line and the reason; the
// rest of the file still reads.
TEST_P(OddEntryTest, IsKeptWithItsLineAndReasonAndTheRestStillReads)
{
    const OddEntry &odd = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statement"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(odd.bytes);
    file.close();
    // Called without a guard, because an odd entry must not make the reading throw.
    const Statement statement = readStatement(path, odd.format, odd.profile);
    QList<StatementEntry> unreadable;
    for (const StatementEntry &entry : statement.entries)
        if (entry.kind == EntryKind::Unreadable)
            unreadable << entry;
    // Exactly one, so the entry is neither dropped nor reported twice. The checks after this use
    // the first element, hence the assertion that stops the test.
    ASSERT_EQ(unreadable.size(), 1);
    EXPECT_EQ(unreadable.first().line, odd.line);
    EXPECT_TRUE(unreadable.first().problem.contains(QString::fromUtf8(odd.problem)))
        << unreadable.first().problem.toStdString();
    EXPECT_EQ(paymentsOf(statement), odd.stillPaid);
}

const QByteArray camtHead =
    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt><Stmt>\n"
    "<Acct><Id><Othr><Id>1</Id></Othr></Id></Acct>\n";
const QByteArray camtPaid =
    "<Ntry><Amt>5</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>2026-12-01</Dt>"
    "</BookgDt><NtryDtls><TxDtls><Refs><ChqNb>7</ChqNb></Refs></TxDtls></NtryDtls></Ntry>\n";
const QByteArray camtTail = "</Stmt></BkToCstmrStmt></Document>\n";

INSTANTIATE_TEST_SUITE_P(
    Table, OddEntryTest,
    testing::Values(
        OddEntry{"Mt940DateUnreadable",
                 StatementFormat::Mt940,
                 ":20:X\r\n:25:1\r\n:61:26AB\r\n:61:2612011201D5,00NCHK7\r\n-\r\n",
                 3,
                 "日期",
                 {{"7", 500, "2026/12/01"}}},
        OddEntry{"Mt940WithoutMark",
                 StatementFormat::Mt940,
                 ":20:X\r\n:25:1\r\n:61:2612011201D5,00NCHK7\r\n:61:2612011201X5,00NCHK8\r\n-\r\n",
                 4,
                 "借貸記號",
                 {{"7", 500, "2026/12/01"}}},
        OddEntry{
            "Mt940AmountGarbled",
            StatementFormat::Mt940,
            ":20:X\r\n:25:1\r\n:61:2612011201D5,00NCHK7\r\n:86:PAID\r\n:61:2612011201D5.00NCHK8\r\n-\r\n",
            5,
            "金額",
            {{"7", 500, "2026/12/01"}}},
        OddEntry{"CamtAmountNotANumber",
                 StatementFormat::Camt053,
                 camtHead + "<Ntry>\n<Amt>12x</Amt><CdtDbtInd>DBIT</CdtDbtInd></Ntry>\n" + camtPaid +
                     camtTail,
                 3,
                 "12x",
                 {{"7", 500, "2026/12/01"}}},
        OddEntry{"CamtBookedWithoutDate",
                 StatementFormat::Camt053,
                 camtHead + camtPaid +
                     "<Ntry><Amt>5</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts><NtryDtls><TxDtls><Refs>"
                     "<ChqNb>8</ChqNb></Refs></TxDtls></NtryDtls></Ntry>\n" +
                     camtTail,
                 4,
                 "BookgDt",
                 {{"7", 500, "2026/12/01"}}},
        OddEntry{"CamtBatchChequeWithoutAmount",
                 StatementFormat::Camt053,
                 camtHead +
                     "<Ntry><Amt>5</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2026-12-01</Dt></"
                     "BookgDt><NtryDtls>\n"
                     "<TxDtls><Refs><ChqNb>7</ChqNb></Refs><Amt>5</Amt></TxDtls>\n"
                     "<TxDtls><Refs><ChqNb>8</ChqNb></Refs></TxDtls>\n</NtryDtls></Ntry>\n" +
                     camtTail,
                 5,
                 "金額",
                 {{"7", 500, "2026/12/01"}}},
        OddEntry{
            "OfxAmountNotANumber",
            StatementFormat::Ofx,
            "<OFX><STMTRS><CURDEF>TWD<BANKACCTFROM><ACCTID>1</BANKACCTFROM>\n"
            "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20261201<TRNAMT>-5.00<CHECKNUM>7</STMTTRN>\n"
            "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20261201<TRNAMT>-5,0O<CHECKNUM>8</STMTTRN>\n</STMTRS></OFX>",
            3,
            "TRNAMT",
            {{"7", 500, "2026/12/01"}}},
        OddEntry{"CsvLineMissingAColumn",
                 StatementFormat::Csv,
                 utf8Csv + "2026/12/02,付款,2\r\n",
                 3,
                 "只有 3 欄",
                 {{"1", 10000, "2026/12/01"}}},
        OddEntry{"CsvAmountNotANumber",
                 StatementFormat::Csv,
                 utf8Csv + "2026/12/02,付款,2,abc\r\n",
                 3,
                 "abc",
                 {{"1", 10000, "2026/12/01"}}},
        OddEntry{"CsvDateNotInTheProfilesFormat",
                 StatementFormat::Csv,
                 utf8Csv + "115/12/02,付款,2,100\r\n",
                 3,
                 "115/12/02",
                 {{"1", 10000, "2026/12/01"}}},
        // A Big5 lead byte followed by a comma, which cannot trail it, on a
        // line among lines that read.
        OddEntry{"CsvLineNotBig5",
                 StatementFormat::Csv,
                 "date,memo,no,amount\n2026/12/01,\xa5\x49,1,100\n2026/12/02,\xa4,2,100\n",
                 3,
                 "Big5",
                 {{"1", 10000, "2026/12/01"}},
                 [] {
                     // Starts from the UTF-8 profile because it has no column of deposits, which
                     // suits this file too, and then changes the encoding. The first data line
                     // holds a valid Big5 pair, so one good payment remains.
                     CsvProfile profile = utf8Profile();
                     profile.encoding = CsvProfile::Encoding::Big5;
                     return profile;
                 }()}),
    [](const testing::TestParamInfo<OddEntry> &info) { return std::string(info.param.name); });

TEST(CsvProfileFile, KeepsOneProfilePerAccountAndGivesTheDefaultsOtherwise)
{
    QTemporaryDir dir;
    // The directory is passed with its closing slash, and the settings are expected in
    // Statement.ini inside it.
    const CsvProfileFile file(dir.path() + QLatin1Char('/'));
    // The two profiles differ from each other and from the default, so a mixed-up account or a
    // second save that replaced the first would show below.
    CsvProfile tabbed = testsupport::writtenCsvProfile();
    tabbed.separator = u'\t';
    tabbed.encoding = CsvProfile::Encoding::Utf8;
    tabbed.dateFormat = QStringLiteral("YYYY-MM-DD");
    CsvProfile semicolons = testsupport::writtenCsvProfile();
    semicolons.separator = u';';
    file.save(QStringLiteral("A001"), tabbed);
    file.save(QStringLiteral("A002"), semicolons);
    EXPECT_EQ(file.load(QStringLiteral("A001")), tabbed);
    EXPECT_EQ(file.load(QStringLiteral("A002")), semicolons);
    // An account without a saved profile gets the default one rather than an error.
    EXPECT_EQ(file.load(QStringLiteral("A003")), CsvProfile());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Statement.ini"))));
    EXPECT_EQ(file.chequeNumberColumn(), QStringLiteral("ID")) << "the suite's key unless the site names another";
    QFile ini(dir.filePath(QStringLiteral("Statement.ini")));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    // Written by hand, as someone at a site might do it: the name is in lower case with spaces
    // around it, and must come back trimmed and in capitals.
    ini.write("[Cheques]\r\nNumberColumn= chk_no \r\n");
    ini.close();
    // The same object is asked again after the file has changed, so the value has to be read anew
    // and not kept from the earlier call.
    EXPECT_EQ(file.chequeNumberColumn(), QStringLiteral("CHK_NO"));
    // The added section must leave the saved profiles as they were.
    EXPECT_EQ(file.load(QStringLiteral("A001")), tabbed);
}

} // namespace
} // namespace redeem::statements
