// Ticking the cheques a bank statement pays, on a real database: each
// format against one fixture document, every reason an entry is left
// alone, and bad files that leave the document as it was.

#include "cashing/document_entry.h"
#include "cashing/document_record_sets.h"
#include "hostfiles/sign_in.h"
#include "platform/sql/connection.h"
#include "schema/module_database.h"
#include "statements/statement_errors.h"
#include "statements/statement_reading.h"
#include "support/firebird_fixture.h"
#include "support/qt_printers.h"
#include "support/statement_files.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace redeem::cashing {
namespace {

using data::RecordSet;
using statements::StatementFormat;
using testsupport::WrittenEntry;

// Cheques 1 to 6 of account A1 on a document of 2026/12/17; cheque 5 is held
// by the stored document 202612010001, cheque 6 is ticked by hand first.
class StatementTickingTest : public testing::Test {
  protected:
    // Each test starts from a new document that already has one tick. The clock handed to the
    // entry is fixed, so "later than the cashing date" means later than 2026/12/17 on whatever day
    // the suite runs. The entry is built before the record sets open and the header is inserted,
    // and by the time record 6 is selected the lines hold the account's six cheques.
    void SetUp() override
    {
        schema::createModuleTables(database.params(), schema::Contents::TablesOnly);
        connection = std::make_unique<sql::Connection>(database.params());
        const double amounts[] = {100, 250, 300, 400, 500, 600};
        for (int id = 1; id <= 6; ++id)
            addNote(id, amounts[id - 1]);
        // Cheque 5 is claimed by a line of another document. The statement pays it with the right
        // amount and a good date, so this row is the sole reason it is refused.
        connection->execute(QStringLiteral("insert into REDEEM_SUB (MASTERBILLID, CHK_ID, CHECKED) "
                                           "values ('202612010001', '5', 'T')"));
        sets = std::make_unique<DocumentRecordSets>(*connection);
        entry = std::make_unique<DocumentEntry>(*sets, *connection, signIn,
                                                [] { return QDateTime(QDate(2026, 12, 17), QTime(9, 0)); });
        sets->open();
        master().insert();
        master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
        lines().setRecordNumber(6);
        entry->toggleTick();
        lines().setRecordNumber(2);
    }

    // With a rate of 2 the local amount is twice the face amount, so a total that mixed up the two
    // columns would show: cheque 2 counts 250 in one and 500 in the other.
    void addNote(int id, double amount)
    {
        connection->execute(
            QStringLiteral(
                "insert into CHKPAY (ID, ACNT_ID, ACNT_NO, ADVDATE, AMOUNT, RATE, CURRAMT, CHK_TYPE) "
                "values (:id, 'A1', '004-001-123456', '2026/12/01', :amount, 2, :local, '0')"),
            {{"id", id}, {"amount", amount}, {"local", amount * 2}});
    }

    RecordSet &master() { return sets->CDS_RedeemMaster(); }
    RecordSet &lines() { return sets->CDS_RedeemSub(); }

    // Reads the lines by row index and leaves the current record where it is, so a later check of
    // recordNumber() still tells where the tested code left it. The list follows row order, cheque
    // 1 first.
    QStringList ticks()
    {
        QStringList values;
        for (int row = 0; row < lines().recordCount(); ++row)
            values << lines().valueAt(row, lines().fieldIndex(QStringLiteral("CHECKED"))).toString();
        return values;
    }

    // The order is count, face amount, local amount. The values stay QVariants so that a list
    // taken before an action can be compared whole with one taken after it.
    QList<QVariant> totals()
    {
        return {master().value(QStringLiteral("TOTAL_COUNT")), master().value(QStringLiteral("TOTAL_AMOUNT")),
                master().value(QStringLiteral("TOTAL_CURRAMT"))};
    }

    // Members are destroyed in reverse order. The entry uses the record sets and the connection,
    // and the connection needs the database, so the database has to stay declared first and the
    // entry after what it uses.
    testsupport::ThrowawayDatabase database;
    std::unique_ptr<sql::Connection> connection;
    hostfiles::SignInValues signIn;
    std::unique_ptr<DocumentRecordSets> sets;
    std::unique_ptr<DocumentEntry> entry;
    QTemporaryDir dir;
};

// One entry per outcome, and a deposit that pays no cheque.
const QList<WrittenEntry> statementEntries = {
    {QStringLiteral("1"), 100, QStringLiteral("2026/12/02")},
    {QStringLiteral("9"), 900, QStringLiteral("2026/12/03")},
    {QStringLiteral("3"), 333, QStringLiteral("2026/12/04")},
    {QStringLiteral("4"), 400, QStringLiteral("2026/12/18")},
    {QStringLiteral("5"), 500, QStringLiteral("2026/12/05")},
    {QStringLiteral("6"), 600, QStringLiteral("2026/12/06")},
    {QStringLiteral("2"), 250, QStringLiteral("2026/12/17")},
    {QStringLiteral("2"), 250, QStringLiteral("2026/12/17")},
    {QString(), -70, QStringLiteral("2026/12/07")},
};

class EachFormat : public StatementTickingTest, public testing::WithParamInterface<StatementFormat> {};

TEST_P(EachFormat, TicksThePaidChequesOnceAndListsEveryEntryLeftAloneWithItsReason)
{
    // The same nine entries are written in the format under test and read back, so one set of
    // expected values holds for all four formats. The CSV profile is passed every time because the
    // call takes one whatever the format.
    const QString path = testsupport::writeStatement(dir.path(), GetParam(), statementEntries);
    const StatementMatch match = entry->tickFromStatement(
        statements::readStatement(path, GetParam(), testsupport::writtenCsvProfile()), path);

    // Cheques 1 and 2 are ticked by the statement and 6 was ticked by hand. Cheque 2 is booked on
    // the document's own date, which is still accepted, while cheque 4 is booked one day later and
    // refused.
    EXPECT_EQ(ticks(), QStringList({"T", "T", "F", "F", "F", "T"}));
    // 100 + 250 + 600 gives 950, and twice that gives 1900.
    EXPECT_EQ(totals(), QList<QVariant>({3.0, 950.0, 1900.0})) << "the hand tick of cheque 6 counts too";
    // The match counts what this statement ticked, 100 + 250, and leaves out the 600 of the hand
    // tick.
    EXPECT_EQ(match.tickedTotal, 350.0);
    EXPECT_EQ(lines().recordNumber(), 2) << "the clerk stays on his line";
    // Each format numbers its lines its own way.
    for (const LeftAloneEntry &left : match.leftAlone)
        EXPECT_GT(left.entry.line, 0) << left.entry.chequeNumber.toStdString();
    // The line number in each message depends on the format, so it is cut out before the
    // comparison. The nine entries are all accounted for: two ticked, one that pays no cheque, six
    // left alone in statement order.
    EXPECT_EQ(
        statementSummary(match).remove(QRegularExpression(QStringLiteral(" \\(第 \\d+ 行\\)"))),
        QStringLiteral("依對帳單勾選 2 張, 票面合計 350.00.\n"
                       "另有 1 筆非票據付款的項目, 未處理.\n"
                       "未勾選的對帳單項目 6 筆:\n"
                       "票據 9, 金額 900.00, 記帳 2026/12/03: 沒有此票據編號的待兌現票據.\n"
                       "票據 3, 金額 333.00, 記帳 2026/12/04: 票面金額不符: 對帳單 333.00, 票據 300.00.\n"
                       "票據 4, 金額 400.00, 記帳 2026/12/18: 記帳日期 2026/12/18 晚於兌現日期.\n"
                       "票據 5, 金額 500.00, 記帳 2026/12/05: 重複付款: 已於兌現單 202612010001 兌現.\n"
                       "票據 6, 金額 600.00, 記帳 2026/12/06: 已勾選.\n"
                       "票據 2, 金額 250.00, 記帳 2026/12/17: 重複付款: 對帳單中已付過此票據."));
}

INSTANTIATE_TEST_SUITE_P(Statements, EachFormat,
                         testing::Values(StatementFormat::Camt053, StatementFormat::Mt940,
                                         StatementFormat::Ofx, StatementFormat::Csv));

TEST_F(StatementTickingTest, ABrowsedDocumentEntersEditStateAndNoMatchChangesNothing)
{
    // Posting the header takes it out of insert state, which gives the browsed document this test
    // starts from.
    master().setValue(QStringLiteral("MASTERBILLID"), QStringLiteral("202612170001"));
    master().post();
    const QList<QVariant> before = totals();

    // Amounts are in cents here, so 90000 is 900.00 and 30000 matches the 300 of cheque 3.
    const auto paying = [](const char *number, statements::Cents amount) {
        statements::StatementEntry paid;
        paid.kind = statements::EntryKind::ChequePayment;
        paid.chequeNumber = QString::fromLatin1(number);
        paid.amount = amount;
        paid.bookingDate = QStringLiteral("2026/12/03");
        return statements::Statement{{paid}, {}, false, 0};
    };
    // The call without a match has to come first: once a match has put the header in edit state,
    // Browse could no longer be checked.
    const StatementMatch none = entry->tickFromStatement(paying("9", 90000), QStringLiteral("s.csv"));
    EXPECT_TRUE(none.linesToTick.isEmpty());
    EXPECT_EQ(master().state(), data::RecordSetState::Browse) << "nothing matched, nothing changed";
    EXPECT_EQ(totals(), before);

    entry->tickFromStatement(paying("3", 30000), QStringLiteral("s.csv"));
    EXPECT_EQ(master().state(), data::RecordSetState::Edit);
    // The hand tick of cheque 6 plus cheque 3: 600 + 300 is 900, and 1800 in local currency.
    EXPECT_EQ(totals(), QList<QVariant>({2.0, 900.0, 1800.0}));
}

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits and underscores.
struct BadFile {
    const char *name;
    StatementFormat format;
    QByteArray bytes;
};

class BadFiles : public StatementTickingTest, public testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, TickNothingAndNameTheFile)
{
    const QString path = dir.filePath(QStringLiteral("bad-statement"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().bytes);
    // The file object is still in scope while the statement is read, so without this close its
    // buffered bytes might not be on disk yet.
    file.close();
    const QStringList ticksBefore = ticks();
    const QList<QVariant> totalsBefore = totals();
    statements::CsvProfile profile = testsupport::writtenCsvProfile();
    // The last row of the table depends on this: its bytes come from the support code's own CSV
    // writer, so the profile is what makes it fail.
    profile.amountColumn = 7;

    // Reading and ticking share one try block, so the error may come from either step. Another
    // type of exception is not caught here and fails the test.
    try {
        entry->tickFromStatement(statements::readStatement(path, GetParam().format, profile), path);
        FAIL() << "no error";
    } catch (const statements::StatementError &error) {
        EXPECT_TRUE(error.message().contains(path)) << error.message().toStdString();
    }
    EXPECT_EQ(ticks(), ticksBefore);
    EXPECT_EQ(totals(), totalsBefore);
    EXPECT_EQ(lines().recordNumber(), 2);
}

// The lone \xa4 before a comma is valid neither in UTF-8 nor in Big5. Of the two MT940 rows, one
// has no :61: line at all, and the other has one but names an account other than the
// 004-001-123456 on the fixture's cheques.
INSTANTIATE_TEST_SUITE_P(
    Table, BadFiles,
    testing::Values(BadFile{"Empty", StatementFormat::Camt053, ""},
                    BadFile{"NotAStatement", StatementFormat::Ofx, "<html><body>hello</body></html>"},
                    BadFile{"WrongEncoding", StatementFormat::Csv, "h\n2026/12/01,\xa4,1,1,1,1,1\n"},
                    BadFile{"NoStatementLine", StatementFormat::Mt940, ":20:X\r\n:25:1\r\n:28C:1\r\n-\r\n"},
                    BadFile{"OtherAccount", StatementFormat::Mt940,
                            ":20:X\r\n:25:012/552778899\r\n:61:2612021202D100,00NCHK1\r\n-\r\n"},
                    BadFile{"ProfileNamesAMissingColumn", StatementFormat::Csv,
                            testsupport::statementBytes(StatementFormat::Csv, statementEntries)}),
    [](const testing::TestParamInfo<BadFile> &info) { return std::string(info.param.name); });

} // namespace
} // namespace redeem::cashing
