// Document entry without any widget, on a real database: a new document's
// defaults, the selection of the account's open notes, ticking and the
// header totals.

#include "cashing/document_entry.h"
#include "cashing/document_record_sets.h"
#include "hostfiles/sign_in.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "schema/module_database.h"
#include "support/firebird_fixture.h"
#include "support/qt_printers.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace redeem::cashing {
namespace {

using data::RecordSet;

const QString cashingDate = QStringLiteral("2026/12/17");

// Gives each test its own database with empty tables, a connection and a signed-in clerk. A test
// adds notes to CHKPAY, calls beginDocument and sets ACNT_ID on the header, which makes the entry
// fill the lines from the open notes. It then ticks lines and compares the lines and header totals
// with the expected values. The sets and the entry are made by beginDocument or by the test
// itself, because several tests need another clock or several documents in turn.
class DocumentEntryTest : public testing::Test {
  protected:
    void SetUp() override
    {
        // No demo rows, so the notes a test adds are the only candidates.
        schema::createModuleTables(database.params(), schema::Contents::TablesOnly);
        connection = std::make_unique<sql::Connection>(database.params());
        signIn.currentUserId = QStringLiteral("clerk7");
        signIn.currentDepNo = QStringLiteral("D01");
    }

    // A note of CHKPAY; a null amount is stored as NULL.
    void addNote(int id, const char *account, const char *expected, const char *type = "0",
                 QVariant amount = 100.0, QVariant localAmount = 3000.0)
    {
        // The texts are derived from the ID, so a line shows which note it came from: note 3 has
        // NO-3, 第3銀行 and 廠商3. The rate is always 30, and the default local amount of 3000 is the
        // default amount of 100 at that rate. Type "0" is an open note.
        connection->execute(
            QStringLiteral("insert into CHKPAY (ID, ACNT_ID, ACNT_NO, BANK_NAME, PROVIDER_ID, PROVIDER_NAME, "
                           "EXPDATE, ADVDATE, AMOUNT, RATE, CURRAMT, CHK_TYPE) values (:id, :account, :no, "
                           ":bank, :payee, :payee_name, :due, :expected, :amount, 30, :local, :type)"),
            {{"id", id},
             {"account", QString::fromLatin1(account)},
             {"no", QStringLiteral("NO-%1").arg(id)},
             {"bank", QStringLiteral("第%1銀行").arg(id)},
             {"payee", QStringLiteral("P%1").arg(id)},
             {"payee_name", QStringLiteral("廠商%1").arg(id)},
             {"due", QStringLiteral("2026/12/31")},
             {"expected", QString::fromLatin1(expected)},
             {"amount", amount},
             {"local", localAmount},
             {"type", QString::fromLatin1(type)}});
    }

    // The sets opened with the entry rules on them and a new document begun
    // on the cashing date.
    void beginDocument()
    {
        // The entry is attached before the sets open and before the insert, since the insert is
        // what fills in the defaults. With this clock the document gets the provisional number
        // 20261217xxxx, and its lines get the time text "09:05:07 04".
        sets = std::make_unique<DocumentRecordSets>(*connection);
        entry = std::make_unique<DocumentEntry>(
            *sets, *connection, signIn, [] { return QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7, 4)); });
        sets->open();
        master().insert();
    }

    // Looked up on each call, because beginDocument replaces the sets and a stored reference would
    // then point to a destroyed object.
    RecordSet &master() { return sets->CDS_RedeemMaster(); }
    RecordSet &lines() { return sets->CDS_RedeemSub(); }

    // Reads by row index, so the line cursor stays where the test left it. A null field comes back
    // as an empty text.
    QStringList lineTexts(const char *field)
    {
        QStringList values;
        for (int row = 0; row < lines().recordCount(); ++row)
            values << lines().valueAt(row, lines().fieldIndex(QString::fromLatin1(field))).toString();
        return values;
    }

    // Returned as variants so that totals never calculated (null) stay distinct from totals
    // calculated as 0.0.
    QList<QVariant> totals()
    {
        return {master().value(QStringLiteral("TOTAL_COUNT")), master().value(QStringLiteral("TOTAL_AMOUNT")),
                master().value(QStringLiteral("TOTAL_CURRAMT"))};
    }

    // Rows count from 0 as in lineTexts, while record numbers count from 1, so row 1 is record 2.
    // The tick goes to the line under the cursor.
    void tickRow(int row)
    {
        lines().setRecordNumber(row + 1);
        entry->toggleTick();
    }

    // Members are destroyed in reverse order: the entry goes before the sets and sign-in values it
    // was given, then the connection, and the database last. Keep this order when adding members.
    testsupport::ThrowawayDatabase database;
    std::unique_ptr<sql::Connection> connection;
    hostfiles::SignInValues signIn;
    std::unique_ptr<DocumentRecordSets> sets;
    std::unique_ptr<DocumentEntry> entry;
};

// Three readings are expected, in a fixed order: the first gives BILL_DATE, the second the
// provisional number and the third the date passed to the callback. The list holds exactly three
// moments, and takeFirst must not be called on an empty list, so a further reading would break the
// test.
TEST_F(DocumentEntryTest, NewDocumentTakesEachDefaultFromTheClockAfresh)
{
    // The clock passes midnight between the steps: each step shows the
    // moment it read.
    QList<QDateTime> moments = {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)),
                                QDateTime(QDate(2027, 1, 1), QTime(0, 0)),
                                QDateTime(QDate(2027, 1, 2), QTime(0, 0))};
    sets = std::make_unique<DocumentRecordSets>(*connection);
    entry = std::make_unique<DocumentEntry>(*sets, *connection, signIn,
                                            [&moments] { return moments.takeFirst(); });
    QString shownDate;
    // Set before the insert, because the date is reported while the new document is being filled.
    // Without a callback a new header reads the clock only twice.
    entry->setCashingDateShown([&shownDate](const QString &date) { shownDate = date; });
    sets->open();
    master().insert();

    EXPECT_EQ(master().asString(QStringLiteral("BILL_DATE")), QStringLiteral("2026/12/31"));
    EXPECT_EQ(master().asString(QStringLiteral("MASTERBILLID")), QStringLiteral("20270101xxxx"));
    EXPECT_EQ(shownDate, QStringLiteral("2027/01/02"));
    EXPECT_EQ(master().asString(QStringLiteral("EMPLOYEE_ID")), QStringLiteral("clerk7"));
    EXPECT_EQ(master().asString(QStringLiteral("DEP_NO")), QStringLiteral("D01"));
    // TOTAL_COUNT is null and not zero here, because the totals are first calculated when an
    // account's notes are listed.
    for (const char *empty :
         {"ACNT_ID", "ACNT_NO", "BANK_NAME", "AGREE", "TOTAL_COUNT", "NOTE", "MAIN_ACCNO"})
        EXPECT_TRUE(master().isNull(QString::fromLatin1(empty))) << empty;
    EXPECT_TRUE(lines().isOpen());
    EXPECT_TRUE(lines().isEmpty()) << "the provisional number matches no stored line";
}

// The milliseconds follow a space and are padded to at least two digits, not three: 4 becomes
// "04", while 123 stays "123".
TEST_F(DocumentEntryTest, NewLineBelongsToTheDocumentAndCarriesTheTimeOfDay)
{
    const struct {
        QTime time;
        const char *text;
    } cases[] = {{QTime(9, 5, 7, 4), "09:05:07 04"}, {QTime(14, 3, 27, 123), "14:03:27 123"}};
    for (const auto &c : cases) {
        sets = std::make_unique<DocumentRecordSets>(*connection);
        entry = std::make_unique<DocumentEntry>(*sets, *connection, signIn,
                                                [&c] { return QDateTime(QDate(2026, 12, 17), c.time); });
        sets->open();
        master().insert();
        // Appending is enough to fill the line's defaults. The line takes the header's provisional
        // number, which ties it to the unsaved document.
        lines().append();
        EXPECT_EQ(lines().asString(QStringLiteral("MASTERBILLID")), QStringLiteral("20261217xxxx"));
        EXPECT_EQ(lines().asString(QStringLiteral("KEYINTIME")), QString::fromLatin1(c.text));
    }
}

// A note is listed when it belongs to the account, has type "0" and has an ADVDATE no later than
// the cashing date. Of the six notes only 7 and 3 pass. They are added in that order, so the
// expected 3, 7 shows that the selection sorts them.
TEST_F(DocumentEntryTest, ChoosingAnAccountListsItsOpenNotesUpToTheCashingDate)
{
    addNote(7, "A1", "2026/12/17");      // expected on the cashing date
    addNote(3, "A1", "2026/11/02");      // earlier
    addNote(5, "A1", "2026/12/18");      // one day later: not yet
    addNote(4, "A1", "2026/12/01", "1"); // already cashed
    addNote(6, "A1", "2026/12/01", "2"); // nor one in any other state
    addNote(2, "B2", "2026/12/01");      // another account
    beginDocument();

    master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));

    EXPECT_EQ(lineTexts("CHK_ID"), QStringList({"3", "7"})) << "in ID order";
    // RECID numbers the lines from 1 in listing order and is independent of the note's ID.
    EXPECT_EQ(lineTexts("RECID"), QStringList({"1", "2"}));
    EXPECT_EQ(lineTexts("CHECKED"), QStringList({"F", "F"}));
    EXPECT_EQ(lineTexts("MASTERBILLID"), QStringList({"20261217xxxx", "20261217xxxx"}));
    EXPECT_EQ(lineTexts("PROVIDER_NAME"), QStringList({"廠商3", "廠商7"}));
    EXPECT_EQ(lineTexts("ADVDATE"), QStringList({"2026/11/02", "2026/12/17"}));
    // The single values from here on are read from the current line, which is the first one, note
    // 3.
    EXPECT_EQ(lines().value(QStringLiteral("RATE")), QVariant(30.0));
    EXPECT_EQ(lines().value(QStringLiteral("CURRAMT")), QVariant(3000.0));
    // addNote sets neither of these, so the line must leave them null instead of filling in an
    // empty text or a zero.
    EXPECT_TRUE(lines().isNull(QStringLiteral("MONEY_ID")));
    EXPECT_TRUE(lines().isNull(QStringLiteral("REMARK")));
    EXPECT_EQ(lines().recordNumber(), 1);
    EXPECT_EQ(master().asString(QStringLiteral("ACNT_NO")), QStringLiteral("NO-3")) << "from the first note";
    EXPECT_EQ(master().asString(QStringLiteral("BANK_NAME")), QStringLiteral("第3銀行"));
    // Listing the notes calculates the totals, so with nothing ticked they are 0.0 and no longer
    // null.
    EXPECT_EQ(totals(), QList<QVariant>({0.0, 0.0, 0.0}));
    EXPECT_EQ(master().asString(QStringLiteral("ACNT_ID")), QStringLiteral("A1"));
}

// The only note of B2 is expected on 2026/12/18, one day after the cashing date, so the selection
// finds nothing. The account change is accepted all the same.
TEST_F(DocumentEntryTest, AnAccountWithoutOpenNotesEmptiesTheLinesAndKeepsTheHeader)
{
    addNote(1, "A1", "2026/12/01");
    addNote(2, "B2", "2026/12/18");
    beginDocument();
    master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    tickRow(0);
    // Non-zero totals are needed first, otherwise the check after the account change could not
    // tell kept totals from recalculated ones.
    ASSERT_EQ(totals(), QList<QVariant>({1.0, 100.0, 3000.0}));

    master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("B2"));

    EXPECT_TRUE(lines().isEmpty());
    // With no note found, neither the totals nor the account number is written again. They still
    // show A1's values although the lines are gone, so code that reads the totals cannot assume
    // that they match the lines at this point.
    EXPECT_EQ(totals(), QList<QVariant>({1.0, 100.0, 3000.0}));
    EXPECT_EQ(master().asString(QStringLiteral("ACNT_NO")), QStringLiteral("NO-1"));
    EXPECT_EQ(master().asString(QStringLiteral("ACNT_ID")), QStringLiteral("B2"));
}

TEST_F(DocumentEntryTest, ChoosingTheSameAccountAgainListsItsNotesAfresh)
{
    addNote(1, "A1", "2026/12/01");
    beginDocument();
    master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    tickRow(0);
    // Setting the value the field already holds still runs the selection. The lines are rebuilt
    // from CHKPAY, so the tick made above is lost.
    master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    EXPECT_EQ(lineTexts("CHECKED"), QStringList({"F"}));
    EXPECT_EQ(totals(), QList<QVariant>({0.0, 0.0, 0.0}));
}

// A selection that fails midway is not rolled back as a whole. The account field returns to its
// former value, but the old lines are already gone and the new lines made before the failure
// remain.
TEST_F(DocumentEntryTest, AFailedSelectionRefusesTheAccountAndKeepsWhatRanBefore)
{
    struct Case {
        const char *name;
        // Runs after A1 has been listed and ticked, so that only the change to B2 meets the
        // spoiled data.
        std::function<void()> spoil;
        QStringList linesLeft;
    };
    // Note 8 comes before note 9 in ID order, so it is already a line when note 9 fails. With the
    // invalid date, 2026/02/30, no note becomes a line, and A1's lines have been cleared by then.
    const Case cases[] = {
        {"a note without an amount", [this] { addNote(9, "B2", "2026/12/02", "0", QVariant()); }, {"8"}},
        {"a note without a local amount",
         [this] { addNote(9, "B2", "2026/12/02", "0", 5.0, QVariant()); },
         {"8"}},
        {"a cashing date that is no date",
         [this] { master().setValue(QStringLiteral("BILL_DATE"), QStringLiteral("2026/02/30")); },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one database, so the notes of the previous case are removed first.
        connection->execute(QStringLiteral("delete from CHKPAY"));
        addNote(1, "A1", "2026/12/01");
        addNote(8, "B2", "2026/12/01", "0", 50.0, 1500.0);
        beginDocument();
        master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
        tickRow(0);
        c.spoil();

        EXPECT_ANY_THROW(master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("B2")));

        EXPECT_EQ(master().asString(QStringLiteral("ACNT_ID")), QStringLiteral("A1"));
        EXPECT_EQ(lineTexts("CHK_ID"), c.linesLeft);
        EXPECT_FALSE(lines().isEditing()) << "no partly filled line is left";
        // The header is still being entered, so the clerk can choose another account without
        // starting a new document.
        EXPECT_TRUE(master().isEditing());
    }
}

TEST_F(DocumentEntryTest, ADatabaseErrorDuringSelectionRefusesTheAccount)
{
    addNote(1, "A1", "2026/12/01");
    beginDocument();
    master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    // Makes the selection statement itself fail, where the cases above fail on the data. Each test
    // has its own database, so the missing table affects no other test.
    connection->execute(QStringLiteral("drop table CHKPAY"));

    EXPECT_ANY_THROW(master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("B2")));
    EXPECT_EQ(master().asString(QStringLiteral("ACNT_ID")), QStringLiteral("A1"));
    EXPECT_TRUE(lines().isEmpty()) << "the lines were emptied before the statement ran";
}

TEST_F(DocumentEntryTest, TicksFollowTheCapitalTRuleAndTheTotalsAddUpInLineOrder)
{
    addNote(1, "A1", "2026/12/01", "0", 0.1, 0.1);
    addNote(2, "A1", "2026/12/01", "0", 0.2, 0.2);
    addNote(3, "A1", "2026/12/01", "0", 1e6, 3e7);
    beginDocument();
    master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));

    tickRow(0);
    tickRow(1);
    // Written as a sum because 0.1 + 0.2 in double arithmetic is not the double nearest to 0.3.
    // The expected value has to be built by the same additions in the same order as the totals.
    EXPECT_EQ(totals(), QList<QVariant>({2.0, 0.1 + 0.2, 0.1 + 0.2}));
    tickRow(1);
    EXPECT_EQ(totals(), QList<QVariant>({1.0, 0.1, 0.1})) << "ticking twice restores the totals";

    // A longer text beginning with a capital T counts; a small t does not,
    // and a click turns either into "T".
    lines().setRecordNumber(3);
    // Edits the field directly instead of through toggleTick. Posting the line is enough to bring
    // the totals up to date, and no call to RecalcTotals is needed.
    lines().edit();
    lines().setValue(QStringLiteral("CHECKED"), QStringLiteral("True"));
    lines().post();
    EXPECT_EQ(totals(), QList<QVariant>({2.0, 0.1 + 1e6, 0.1 + 3e7}));
    lines().edit();
    lines().setValue(QStringLiteral("CHECKED"), QStringLiteral("t"));
    lines().post();
    EXPECT_EQ(totals(), QList<QVariant>({1.0, 0.1, 0.1}));
    // Two rules meet here. The totals count any text that begins with a capital T, but the toggle
    // unticks only the exact text "T". From "t" or "True" the first click therefore gives "T", and
    // only another click would untick the line.
    entry->toggleTick();
    EXPECT_EQ(lines().asString(QStringLiteral("CHECKED")), QStringLiteral("T"));
    lines().edit();
    lines().setValue(QStringLiteral("CHECKED"), QStringLiteral("True"));
    lines().post();
    entry->toggleTick();
    EXPECT_EQ(lines().asString(QStringLiteral("CHECKED")), QStringLiteral("T")) << "only exactly T unticks";
    EXPECT_EQ(lines().recordNumber(), 3) << "the totals leave the line cursor where it was";
}

TEST_F(DocumentEntryTest, TickingWithoutLinesChangesNothing)
{
    beginDocument();
    entry->toggleTick();
    entry->RecalcTotals();
    EXPECT_TRUE(lines().isEmpty());
    // Null and not 0.0: with no lines, even a direct call to RecalcTotals writes nothing to the
    // header.
    EXPECT_EQ(totals(), QList<QVariant>({QVariant(), QVariant(), QVariant()}));
}

TEST_F(DocumentEntryTest, TickingABrowsedDocumentEditsItAndCancelRestoresTheTotals)
{
    addNote(1, "A1", "2026/12/01");
    addNote(2, "A1", "2026/12/01");
    beginDocument();
    master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    // Gives the document a number in place of the provisional one and posts it, so that the header
    // is in browse state when the tick comes.
    master().setValue(QStringLiteral("MASTERBILLID"), QStringLiteral("202612170001"));
    master().post();
    ASSERT_EQ(master().state(), data::RecordSetState::Browse);

    tickRow(1);
    // The totals are header fields, so a tick on a browsed document has to put the header into
    // edit state before they can be written.
    EXPECT_EQ(master().state(), data::RecordSetState::Edit);
    EXPECT_EQ(totals(), QList<QVariant>({1.0, 100.0, 3000.0}));

    master().cancel();
    EXPECT_EQ(totals(), QList<QVariant>({0.0, 0.0, 0.0}));
    EXPECT_EQ(lineTexts("CHECKED"), QStringList({"F", "T"}))
        << "the grid keeps the tick until the cursor moves";
}

// Cheques that stored documents hold: the line rows of those documents,
// written as another window would have stored them.
void storeLine(sql::Connection &connection, const char *document, const char *chkId, const char *checked)
{
    // Writes only the columns that matter for marking a cheque and no REDEEM_MASTER row. A test
    // that wants to move to the stored document has to insert the header itself.
    connection.execute(
        QStringLiteral("insert into REDEEM_SUB (MASTERBILLID, CHK_ID, CHECKED) values (:m, :c, :t)"),
        {{"m", QString::fromLatin1(document)},
         {"c", QString::fromLatin1(chkId)},
         {"t", QString::fromLatin1(checked)}});
}

// Each text is measured in Big5 bytes against the column of the document it is meant for. One that
// does not fit stops the selection at that note, and nothing is shortened. The lines made before
// it must be complete and usable.
TEST_F(DocumentEntryTest, ATextTooWideOrNotBig5StopsTheSelectionKeepingTheLinesBefore)
{
    // The suite's notes may hold wider texts than the document.
    for (const char *column : {"ACNT_NO", "PROVIDER_NAME", "EXPDATE"})
        connection->execute(QStringLiteral("alter table CHKPAY alter column %1 type varchar(80) character set none")
                                .arg(QString::fromLatin1(column)));
    // Builds the expected message. The first arg call fills %1 and both places of %2, since the
    // column has the same name in both tables, and the later calls fill bytes, table and width in
    // that order.
    const auto stopped = [](const char *note, const char *column, int bytes, const char *table, int width) {
        return QStringLiteral("票據 %1 的 CHKPAY.%2 有 %3 bytes, 超過兌現單欄位 %4.%2 的 %5 bytes; 選取已停止, 資料未截斷.")
            .arg(QString::fromLatin1(note), QString::fromLatin1(column))
            .arg(bytes)
            .arg(QString::fromLatin1(table))
            .arg(width);
    };
    struct Case {
        const char *name;
        const char *spoiledNote; // of B2's notes 7, 8 and 9
        const char *spoil;
        // Left invalid when the SQL text in spoil contains the value itself and has no :v
        // parameter.
        QVariant value;
        QString error;
        QStringList linesLeft;
        // Shows how far the selection got: zero totals mean they were recalculated for B2, and
        // A1's old totals mean it stopped before that.
        QList<QVariant> totalsLeft;
        const char *accountNo;
    };
    const QList<QVariant> ticked{1.0, 100.0, 3000.0};
    const QList<QVariant> none{0.0, 0.0, 0.0};
    // The limit counts bytes, not characters. 51 ASCII letters are 51 bytes, while 26 Chinese
    // characters at two bytes each are 52, and both exceed 50. In the last case the first note's
    // account number does not fit the header, so the selection stops before any line is made and
    // the header keeps NO-1 and A1's totals.
    const Case cases[] = {
        {"an ASCII name one byte too wide", "8", "PROVIDER_NAME = :v", QString(51, u'n'),
         stopped("8", "PROVIDER_NAME", 51, "REDEEM_SUB", 50), {"7"}, none, "NO-7"},
        {"a Big5 name too wide", "8", "PROVIDER_NAME = :v", QString(26, QChar(u'廠')),
         stopped("8", "PROVIDER_NAME", 52, "REDEEM_SUB", 50), {"7"}, none, "NO-7"},
        {"a due date too wide", "9", "EXPDATE = :v", QStringLiteral("2026/12/31X"),
         stopped("9", "EXPDATE", 11, "REDEEM_SUB", 10), {"7", "8"}, none, "NO-7"},
        {"a name of bytes that are no Big5", "8", "PROVIDER_NAME = ascii_char(176) || ascii_char(255)", QVariant(),
         QStringLiteral("CDS_RedeemSub: Field 'PROVIDER_NAME': the character \"\uFFFD\" (U+FFFD) cannot be "
                        "written in Big5"),
         {"7"}, none, "NO-7"},
        {"an account number too wide for the header", "7", "ACNT_NO = :v", QString(21, u'9'),
         stopped("7", "ACNT_NO", 21, "REDEEM_MASTER", 20), {}, ticked, "NO-1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        connection->execute(QStringLiteral("delete from REDEEM_SUB"));
        connection->execute(QStringLiteral("delete from CHKPAY"));
        addNote(1, "A1", "2026/12/01");
        addNote(7, "B2", "2026/12/01", "0", 50.0, 1500.0);
        addNote(8, "B2", "2026/12/01", "0", 50.0, 1500.0);
        addNote(9, "B2", "2026/12/01", "0", 50.0, 1500.0);
        // Another document already holds cheque 7 ticked, so the last check of the loop can tell
        // whether marks are set even when the selection stops early.
        storeLine(*connection, "202612010001", "7", "T");
        const QString spoil = QStringLiteral("update CHKPAY set %1 where ID = %2")
                                  .arg(QString::fromLatin1(c.spoil), QString::fromLatin1(c.spoiledNote));
        if (c.value.isValid())
            connection->execute(spoil, {{"v", c.value}});
        else
            connection->execute(spoil);
        beginDocument();
        master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
        tickRow(0);

        QString error;
        // Only Error is caught, so an exception of another type fails the test. If nothing is
        // thrown, the text stays empty and the comparison with the expected message fails.
        try {
            master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("B2"));
        } catch (const Error &e) {
            error = e.message();
        }

        EXPECT_EQ(error, c.error);
        EXPECT_EQ(master().asString(QStringLiteral("ACNT_ID")), QStringLiteral("A1"));
        EXPECT_EQ(master().asString(QStringLiteral("ACNT_NO")), QString::fromLatin1(c.accountNo));
        // The number of kept lines sets the length of each expected list, so every kept line is
        // checked for its document number, tick, time and amount, and not just the first.
        const auto size = c.linesLeft.size();
        EXPECT_EQ(lineTexts("CHK_ID"), c.linesLeft);
        EXPECT_EQ(lineTexts("MASTERBILLID"), QStringList(size, QStringLiteral("20261217xxxx")));
        EXPECT_EQ(lineTexts("CHECKED"), QStringList(size, QStringLiteral("F")));
        EXPECT_EQ(lineTexts("KEYINTIME"), QStringList(size, QStringLiteral("09:05:07 04")));
        EXPECT_EQ(lineTexts("AMOUNT"), QStringList(size, QStringLiteral("50")));
        EXPECT_EQ(totals(), c.totalsLeft);
        // Each kept line counts as one change, so the kept lines are posted records and not
        // leftovers of an unfinished edit.
        EXPECT_EQ(lines().changeCount(), size);
        EXPECT_EQ(lines().recordNumber(), size) << "on the last line kept";
        EXPECT_EQ(lines().state(), data::RecordSetState::Browse);
        // Tells a complete list from a partial one. Lines can be present after a stopped
        // selection, so their presence alone does not show that all candidates are listed.
        EXPECT_FALSE(entry->candidatesListed());
        EXPECT_EQ(entry->cashedIn("7"), size ? QStringLiteral("202612010001") : QString());
    }
}

// Many notes: their lines are made while the later notes are still being
// fetched, and a note that stops the selection stops it there.
TEST_F(DocumentEntryTest, ALongSelectionListsEveryNoteOrStopsAtTheOneThatCannotBeALine)
{
    // Lets a name of 51 bytes into CHKPAY, one more than the 50 a document line can hold.
    connection->execute(QStringLiteral("alter table CHKPAY alter column PROVIDER_NAME type varchar(80)"));
    // Makes the notes in one statement instead of thousands of inserts. The system table RDB$TYPES
    // joined with itself serves only as a source of enough rows. They are numbered from 1, and the
    // rows clause cuts them off at count, so note N has ID N and amount N.
    const auto addNotes = [this](int count) {
        connection->execute(QStringLiteral("delete from CHKPAY"));
        connection->execute(
            QStringLiteral("insert into CHKPAY (ID, ACNT_ID, ACNT_NO, BANK_NAME, PROVIDER_ID, PROVIDER_NAME, "
                           "EXPDATE, ADVDATE, AMOUNT, RATE, CURRAMT, CHK_TYPE) "
                           "select N, 'B2', 'NO-' || N, '第' || N || '銀行', 'P' || N, '廠商' || N, '2026/12/31', "
                           "'2026/12/01', N, 30, 30 * N, '0' from (select row_number() over () as N "
                           "from RDB$TYPES A cross join RDB$TYPES B rows %1)")
                .arg(count));
    };
    addNotes(3000);
    beginDocument();
    master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("B2"));
    // Stops the test if the count is wrong, because the rows below are read by index and must
    // exist.
    ASSERT_EQ(lines().recordCount(), 3000);
    const QStringList ids = lineTexts("CHK_ID");
    const QStringList names = lineTexts("PROVIDER_NAME");
    // Row numbers start at 0 and IDs at 1, so row 511 must hold note 512. A note lost, repeated or
    // out of order before one of these rows would shift its number.
    for (int row : {0, 511, 512, 1999, 2999}) {
        EXPECT_EQ(ids[row], QString::number(row + 1));
        EXPECT_EQ(names[row], QStringLiteral("廠商%1").arg(row + 1));
    }
    EXPECT_TRUE(entry->candidatesListed());

    // One note fails early in the list and one late. Spoiling note 300 must leave 299 lines, and
    // spoiling note 2000 must leave 1999.
    for (const int spoiled : {300, 2000}) {
        SCOPED_TRACE(spoiled);
        addNotes(3000);
        connection->execute(QStringLiteral("update CHKPAY set PROVIDER_NAME = :name where ID = :id"),
                            {{"name", QString(51, u'n')}, {"id", spoiled}});
        beginDocument();
        QString error;
        try {
            master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("B2"));
        } catch (const Error &e) {
            error = e.message();
        }
        EXPECT_TRUE(error.startsWith(QStringLiteral("票據 %1 的 CHKPAY.PROVIDER_NAME 有 51 bytes").arg(spoiled)))
            << error.toStdString();
        EXPECT_EQ(lines().recordCount(), spoiled - 1) << "the lines before the note are kept";
        EXPECT_EQ(master().asString(QStringLiteral("ACNT_NO")), QStringLiteral("NO-1"));
        EXPECT_EQ(master().asString(QStringLiteral("BANK_NAME")), QStringLiteral("第1銀行"));
        EXPECT_FALSE(entry->candidatesListed());
        // The selection breaks off while notes are still unread, and its transaction must be ended
        // even then. The connection goes on to be used by the next round.
        EXPECT_FALSE(connection->inTransaction());
    }
}

TEST_F(DocumentEntryTest, EachCandidateLineTakesTheTimeOfDayWhenItIsMade)
{
    for (int id = 1; id <= 3; ++id)
        addNote(id, "A1", "2026/12/01");
    sets = std::make_unique<DocumentRecordSets>(*connection);
    int reads = 0;
    // Each reading of the clock is one millisecond later; the new header
    // reads it twice.
    entry = std::make_unique<DocumentEntry>(*sets, *connection, signIn, [&reads] {
        // The counter rises after each reading. The header takes 97 and 98 ms, so the three lines
        // get 99, 100 and 101, and the total is five readings. A single reading shared by all
        // lines would give them equal times.
        return QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7, 97)).addMSecs(reads++);
    });
    sets->open();
    master().insert();
    ASSERT_EQ(reads, 2);

    master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));

    EXPECT_EQ(lineTexts("KEYINTIME"), QStringList({"09:05:07 99", "09:05:07 100", "09:05:07 101"}));
    EXPECT_EQ(reads, 5);
    EXPECT_EQ(lines().changeCount(), 3) << "each line counts as posted, for the save";
    // The lines are posted, so none is left with an edit pending, and the cursor is back at the
    // first line as if the list had just been opened.
    EXPECT_FALSE(lines().isModified());
    EXPECT_EQ(lines().recordNumber(), 1);
    EXPECT_TRUE(lines().isBof());
    EXPECT_TRUE(entry->candidatesListed());
}

TEST_F(DocumentEntryTest, CandidatesThatAnotherDocumentHoldsTickedAreMarkedWithItsNumber)
{
    for (int id = 1; id <= 4; ++id)
        addNote(id, "A1", "2026/12/01");
    // Two documents hold cheque 1, and the lower number is stored second, so the expected mark
    // cannot come from insertion order. "True" counts as ticked here by the same capital T rule as
    // in the totals.
    storeLine(*connection, "202612010002", "1", "T");
    storeLine(*connection, "202612010001", "1", "True");
    storeLine(*connection, "202612010001", "2", "F");
    storeLine(*connection, "202612170001", "3", "T");
    // Only this document gets a header, because the test moves to it later. The other marks come
    // from line rows without any header.
    connection->execute(QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE, ACNT_ID) "
                                       "values ('202612170001', '2026/12/17', 'A1')"));
    beginDocument();
    master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));

    const QStringList marks = {entry->cashedIn("1"), entry->cashedIn("2"), entry->cashedIn("3"),
                               entry->cashedIn("4")};
    EXPECT_EQ(marks, QStringList({"202612010001", "", "202612170001", ""}))
        << "the lowest holder of a ticked line; an unticked stored line marks nothing";

    // The stored document that holds note 3 does not mark its own cheque.
    master().cancel();
    ASSERT_TRUE(master().locate(QStringLiteral("MASTERBILLID"), QStringLiteral("202612170001")));
    EXPECT_EQ(entry->cashedIn("1"), QString()) << "lines loaded for a header carry no marks";
    // The header has to be in edit state before its account can be set again, and that selection
    // is what works out the marks.
    master().edit();
    master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    EXPECT_EQ(entry->cashedIn("1"), QStringLiteral("202612010001"));
    // The document now being edited is left out of the search, otherwise it would report its own
    // cheque 3 as cashed elsewhere. Cheque 1 is still marked because other documents hold it.
    EXPECT_EQ(entry->cashedIn("3"), QString());
}

TEST_F(DocumentEntryTest, TickingAllPassesOverMarkedChequesAndUntickingAllClearsEveryTick)
{
    // The amounts 1, 2 and 4 give a different sum for every set of ticked lines, so a total of 5
    // can only mean notes 1 and 3.
    addNote(1, "A1", "2026/12/01", "0", 1.0, 10.0);
    addNote(2, "A1", "2026/12/01", "0", 2.0, 20.0);
    addNote(3, "A1", "2026/12/01", "0", 4.0, 40.0);
    storeLine(*connection, "202612010001", "2", "T");
    beginDocument();
    master().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    lines().setRecordNumber(3);

    entry->setAllTicks(true);
    EXPECT_EQ(lineTexts("CHECKED"), QStringList({"T", "F", "T"}));
    EXPECT_EQ(totals(), QList<QVariant>({2.0, 5.0, 50.0}));
    EXPECT_EQ(lines().recordNumber(), 3) << "the clerk stays on the line where he was";
    EXPECT_EQ(lines().state(), data::RecordSetState::Browse);

    // A marked cheque ticked by hand stays ticked.
    tickRow(1);
    // Ticking all only adds ticks. It skips the marked line and does not clear it.
    entry->setAllTicks(true);
    EXPECT_EQ(lineTexts("CHECKED"), QStringList({"T", "T", "T"}));

    // Unticking all ignores marks, so the cheque ticked by hand is cleared too and the totals
    // return to 0.0.
    entry->setAllTicks(false);
    EXPECT_EQ(lineTexts("CHECKED"), QStringList({"F", "F", "F"}));
    EXPECT_EQ(totals(), QList<QVariant>({0.0, 0.0, 0.0}));

    // A browsed document enters edit state, as for one tick.
    master().setValue(QStringLiteral("MASTERBILLID"), QStringLiteral("202612170001"));
    master().post();
    entry->setAllTicks(true);
    EXPECT_EQ(master().state(), data::RecordSetState::Edit);
}

} // namespace
} // namespace redeem::cashing
