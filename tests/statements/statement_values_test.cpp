// The small readings every statement format shares: cheque numbers as
// people read them, amounts to the cent, dates in a profile's format, the
// account a statement is of, and a file's format from its content.

#include "statements/amount_text.h"
#include "statements/cheque_numbers.h"
#include "statements/profile_rows.h"
#include "statements/statement_accounts.h"
#include "statements/statement_errors.h"
#include "statements/statement_format.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace redeem::statements {
namespace {

// Tables of written inputs and expected readings drive these tests, apart from the one on refused
// accounts. Every row prints its own input when it fails, and the value checks do not stop the
// loop, so one run shows each row that misreads. Inputs holding Chinese or full-width characters
// go through QString::fromUtf8. The tests share no state; the last one writes its rows to files in
// a temporary directory, since formatOfFile takes a path.
TEST(ChequeNumbers, CompareAsPeopleReadThem)
{
    const struct {
        const char *written;
        const char *comparable;
    } cases[] = {
        {"1001", "1001"},  {"0001001", "1001"},  {"1 001", "1001"}, {"1-001", "1001"},  {"ab-0077", "AB77"},
        {"AB 77", "AB77"}, {"１００２", "1002"}, {"000", "0"},      {"10010", "10010"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(comparableChequeNumber(QString::fromUtf8(c.written)), QString::fromUtf8(c.comparable))
            << c.written;
}

TEST(ChequeNumbers, AreFoundWhereBanksNameThem)
{
    // The number comes back as written: 0001002 keeps its zeros and AB-77 its hyphen, unlike in
    // comparableChequeNumber. It stops at a blank or a slash, so "1002/BK1" gives 1002. Digits
    // without a cheque word before them name nothing, and CHECKING does not count as CHECK.
    const struct {
        const char *text;
        const char *number; // empty: names none
    } cases[] = {
        {"CHEQUE NO. 1002", "1002"},
        {"cheque no 0001002 paid", "0001002"},
        {"CHQ#1002", "1002"},
        {"CHK NO:1002/BK1", "1002"},
        {"CHECK 1002", "1002"},
        {"支票號碼：1002", "1002"},
        {"支票 1002 新光紡織廠", "1002"},
        {"票據號碼 AB-77", "AB-77"},
        {"票號:1002", "1002"},
        {"INWARD REMITTANCE 1002", ""},
        {"CHECKING ACCOUNT FEE", ""},
        {"NCHK", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chequeNumberInText(QString::fromUtf8(c.text)), QString::fromUtf8(c.number)) << c.text;
    // A reference needs no cheque word in front, but digits among other words, as in "REF 12
    // PAID", are not taken for a number.
    EXPECT_EQ(chequeNumberInReference(QStringLiteral("0001002")), QStringLiteral("0001002"));
    EXPECT_EQ(chequeNumberInReference(QStringLiteral("NOTPROVIDED")), QString());
    EXPECT_EQ(chequeNumberInReference(QStringLiteral("REF 12 PAID")), QString());
    EXPECT_TRUE(isChequeCode(QStringLiteral("ICHQ")));
    // NCHK is a cheque code here, although the same letters as free text yield no number in the
    // table above.
    EXPECT_TRUE(isChequeCode(QStringLiteral("NCHK")));
    EXPECT_FALSE(isChequeCode(QStringLiteral("RCDT")));
}

TEST(Amounts, ReadExactlyToTheCentByTheFilesMarks)
{
    // The marks decide the reading: "333,000" is 33300000 cents where the comma groups thousands,
    // and does not read where QChar() says the file has no such mark. A blank between digits is
    // passed over even then. A minus may stand before or after, or be written as brackets. Digits
    // past the cent must be zeros: 12.300 is 1230, 12.345 is refused. The twenty nines exceed a
    // 64-bit integer and must give nullopt, not a wrapped value.
    const struct {
        const char *text;
        QChar decimal;
        QChar thousands;
        std::optional<Cents> cents;
    } cases[] = {
        {"333,000", u'.', u',', 33300000},
        {"9,800.50", u'.', u',', 980050},
        {"-120.000,00", u',', u'.', -12000000},
        {"+200.000,00", u',', u'.', 20000000},
        {"0.1", u'.', QChar(), 10},
        {"1 234.5", u'.', QChar(), 123450},
        {"(30)", u'.', u',', -3000},
        {"30-", u'.', u',', -3000},
        {"9800,5", u',', QChar(), 980050},
        {"333,000", u'.', QChar(), std::nullopt}, // no thousands mark in this file
        {"12.345", u'.', u',', std::nullopt},     // a fraction of a cent
        {"12.300", u'.', u',', 1230},
        {"12x", u'.', u',', std::nullopt},
        {"", u'.', u',', std::nullopt},
        {"99999999999999999999", u'.', u',', std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readCents(QString::fromUtf8(c.text), c.decimal, c.thousands), c.cents) << c.text;
    EXPECT_EQ(centsText(980050), QStringLiteral("9800.50"));
    // Dividing -5 by 100 in integers gives 0, which has no sign, so the minus has to be written
    // separately from the whole part.
    EXPECT_EQ(centsText(-5), QStringLiteral("-0.05"));
}

TEST(ProfileDates, ReadInTheProfilesFormatAndCalendar)
{
    // With roc set, 1911 is added to the year: 115 gives 2026 and 99 gives 2010. Separators allow
    // short fields, such as 99 for YYY or 1 for MM, but a three-digit year under YYYY is refused.
    // Without separators the widths split the text, 1151231 into 115, 12 and 31. The whole text
    // must fit, so a trailing time or a hyphen in place of a slash fails.
    const struct {
        const char *text;
        const char *format;
        bool roc;
        QDate date; // invalid: does not read
    } cases[] = {
        {"2026/12/31", "YYYY/MM/DD", false, QDate(2026, 12, 31)},
        {"115/12/31", "YYY/MM/DD", true, QDate(2026, 12, 31)},
        {"99/1/5", "YYY/MM/DD", true, QDate(2010, 1, 5)},
        {"1151231", "YYYMMDD", true, QDate(2026, 12, 31)},
        {"民國115年12月31日", "民國YYY年MM月DD日", true, QDate(2026, 12, 31)},
        {"31/12/2026", "DD/MM/YYYY", false, QDate(2026, 12, 31)},
        {"20261231", "YYYYMMDD", false, QDate(2026, 12, 31)},
        {"115/12/31", "YYYY/MM/DD", false, QDate()}, // never the year 0115
        {"26/12/31", "YY/MM/DD", false, QDate(2026, 12, 31)},
        {"2026/1/5", "YYYY/MM/DD", false, QDate(2026, 1, 5)},
        {"115/13/01", "YYY/MM/DD", true, QDate()},
        {"2026-12-31", "YYYY/MM/DD", false, QDate()},
        {"2026/12/31 10:00", "YYYY/MM/DD", false, QDate()},
    };
    for (const auto &c : cases) {
        const std::optional<QDate> read =
            readProfileDate(QString::fromUtf8(c.text), QString::fromUtf8(c.format), c.roc);
        // An absent reading becomes the invalid QDate that the table uses for "does not read", and
        // two invalid dates compare equal.
        EXPECT_EQ(read.value_or(QDate()), c.date) << c.text << " " << c.format;
    }
}

TEST(Accounts, AreComparedByTheirDigitsWithoutTheBankCode)
{
    // Either the full digits or those after the bank code 004 match. A shorter tail such as 23456
    // does not, nor does a number with an extra digit in front.
    const struct {
        const char *statement;
        bool same;
    } cases[] = {
        {"004-001-123456", true}, {"004001123456", true},   {"001123456", true},
        {"004/001123456", true},  {"0040 0112 3456", true}, {"012-552-778899", false},
        {"23456", false},         {"9004001123456", true},  {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sameAccount(QString::fromUtf8(c.statement), QStringLiteral("004-001-123456")), c.same)
            << c.statement;
}

TEST(Accounts, AFileOfOtherAccountsIsRefusedNamingThem)
{
    Statement file;
    file.accounts = {QStringLiteral("012552778899"), QStringLiteral("007321000451")};
    file.entries = {StatementEntry{}, StatementEntry{}};
    file.entries[0].account = file.accounts[0];
    file.entries[1].account = file.accounts[1];
    try {
        entriesOfAccount(file, QStringLiteral("004-001-123456"), QStringLiteral("x.sta"));
        // Reached only when the call above throws nothing; FAIL then leaves the test.
        FAIL() << "no error";
    } catch (const StatementError &error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("對帳單檔案 x.sta: 不是帳號 004-001-123456 的對帳單, 檔案中的帳號: "
                                 "012552778899, 007321000451"));
    }
    // The same file now also holds an entry of the wanted account, written without hyphens. That
    // is enough for it to be accepted: one entry is kept and the two others are only counted.
    file.accounts << QStringLiteral("004001123456");
    file.entries << StatementEntry{};
    file.entries.last().account = QStringLiteral("004001123456");
    const Statement ours = entriesOfAccount(file, QStringLiteral("004-001-123456"), QStringLiteral("x.sta"));
    EXPECT_EQ(ours.entries.size(), 1);
    EXPECT_EQ(ours.otherAccountEntries, 2);
}

// The directory macro is joined to the path as adjacent literals, so the build must define it as a
// string literal. A file that does not open gives an empty array.
QByteArray spreadsheet(const char *name)
{
    QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../cashing/bank_statements/") +
               QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Formats, AreChosenByTheExtensionOrElseByTheContent)
{
    QTemporaryDir dir;
    // The extensions .sta and .csv settle the format even against the content, as the ":20:" text
    // in a .csv shows. With .txt, .xml, .dat, .bin or no extension the content decides, so .xml
    // may turn out to be OFX.
    const struct {
        const char *name;
        QByteArray content;
        StatementFormat format;
    } cases[] = {
        {"statement.txt", "{1:F01X}{2:O940}{4:\r\n:20:STMT\r\n:25:1\r\n", StatementFormat::Mt940},
        {"statement.txt", "記帳日,摘要\r\n2026/12/01,付款\r\n", StatementFormat::Csv},
        {"download", "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX>", StatementFormat::Ofx},
        {"download.dat",
         "<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\">",
         StatementFormat::Camt053},
        {"statement.xml", "<?xml version=\"1.0\"?><OFX><SIGNONMSGSRSV1>", StatementFormat::Ofx},
        {"statement.sta", "anything", StatementFormat::Mt940},
        {"statement.csv", ":20:looks like MT940", StatementFormat::Csv},
        {"download", spreadsheet("xlsx-download.xlsx"), StatementFormat::Xlsx},
        {"download.bin", spreadsheet("xls-download.xls"), StatementFormat::Xls},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        // Names recur between rows, statement.txt first as MT940 and then as CSV, so each row must
        // start from an emptied file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        // Closing flushes the buffered bytes; formatOfFile opens the path on its own and could
        // otherwise see too little.
        file.close();
        EXPECT_EQ(int(formatOfFile(path)), int(c.format)) << c.name << " " << c.content.toStdString();
    }
}

} // namespace
} // namespace redeem::statements
