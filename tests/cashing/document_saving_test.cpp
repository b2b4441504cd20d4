// Saving and deleting documents on a real database, without widgets: the
// checks before the post, the numbering of a new document, the stored
// header and ticked lines, and the delete with its voucher heads.

#include "cashing/diagnostic_boxes.h"
#include "cashing/document_numbering.h"
#include "cashing/document_record_sets.h"
#include "cashing/document_saving.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/statement.h"
#include "platform/sql/transaction.h"
#include "schema/module_database.h"
#include "support/firebird_fixture.h"
#include "support/qt_printers.h"
#include "support/recording_message_boxes.h"
#include "support/row_texts.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ibase.h>
#include <memory>
#include <tuple>

namespace redeem::cashing {
namespace {

using data::RecordSet;
using data::RecordSetState;

// These are the exact box texts. The checks before the post are compared with the whole text,
// while a failed save is compared by prefix wherever a cause follows the text.
const QString noLines = QStringLiteral("該帳戶無未兌票據資料");
const QString noBalance = QStringLiteral("帳戶餘額不足..!");
const QString failed = QStringLiteral("交易失敗..!");
const QString deleteQuestion = QStringLiteral("確定刪除該筆資料.  Exit now?");

// One line of the window's line set; the dates are held as typed.
struct Line {
    // Borrowed text: whoever builds a Line keeps the characters alive. String literals do so by
    // themselves; computed names need an owner that outlives the list.
    const char *chk;
    bool ticked;
    // The defaults agree with each other, 100 at rate 30 giving 3000 in local currency. They are
    // variants so that a test can also pass a value that is not set at all.
    QVariant amount = 100.0;
    QVariant localAmount = 3000.0;
    QVariant rate = 30.0;
    // Plain text rather than a date type, so that a test can enter an empty date, an impossible
    // one or one without leading zeros.
    const char *expdate = "2026/12/31";
    const char *advdate = "2026/12/10";
};

// Each test gets its own database with two connections. The record sets and the checks' own
// queries use connection1; connection2 is what the numbering and the save obtain through a
// ConnectionSource. A test fills the master and line record sets through beginDocument and then
// posts or deletes the master, which runs the DocumentSaving under test. A refusal before the post
// throws SilentAbort and leaves the entries in Insert state, whereas a save that fails later lets
// post return and reports through the boxes.
class DocumentSavingTest : public testing::Test {
  protected:
    void SetUp() override
    {
        // The tables have to exist before the record sets are opened on them further down.
        schema::createModuleTables(database.params(), schema::Contents::TablesOnly);
        connection1 = std::make_unique<sql::Connection>(database.params());
        connection2 = std::make_unique<sql::Connection>(database.params());
        // Far above the totals that tests enter for A1, the largest being 1234567.891, so that the
        // balance check does not interfere with tests about something else.
        addAccount("A1", 1e7);
        sets = std::make_unique<DocumentRecordSets>(*connection1);
        // The lambda looks connection2 up each time it is called instead of holding the connection
        // itself. A test can therefore replace connection2, and the next call hands out the new
        // one.
        const DocumentNumbering::ConnectionSource second = [this]() -> sql::Connection & {
            return *connection2;
        };
        numbering = std::make_unique<DocumentNumbering>(*sets, second);
        saving = std::make_unique<DocumentSaving>(*sets, *connection1, second, *numbering, boxes);
        // Stands in for the step that hands a document on to the vouchers; counting the calls
        // shows whether a save reached it.
        saving->setTransferVoucher([this] { ++voucherSteps; });
        sets->open();
    }

    void addAccount(const char *id, const QVariant &balance)
    {
        // The ledger account is derived from the id, 1102-A1 for A1, so a test can tell from a
        // stored header's MAIN_ACCNO which account row it was taken from.
        connection1->execute(QStringLiteral("insert into BANK_ACCOUNT (ACNT_ID, NOW_AMT, BANKSUB) values "
                                            "(:id, :balance, :ledger)"),
                             {{"id", QString::fromLatin1(id)},
                              {"balance", balance},
                              {"ledger", QStringLiteral("1102-") + QString::fromLatin1(id)}});
    }

    // The account's notes first to last, as the lines of its documents hold them.
    void addNotes(int first, int last)
    {
        // One transaction and one statement serve the whole range, which matters for the test that
        // adds 1200 notes. Other connections see none of the rows until the commit.
        sql::Transaction transaction(*connection1);
        sql::Statement insert(
            transaction,
            QStringLiteral("insert into CHKPAY (ID, ACNT_ID, CHK_TYPE) values (:id, 'A1', '0')"));
        // Both ends are included: addNotes(11, 14) adds four notes.
        for (int id = first; id <= last; ++id)
            insert.execute({{"id", id}});
        transaction.commit();
    }

    // Goes through connection1, so what a test prepares or damages here is done outside the
    // connection that the save works on.
    void execute(const QString &statement, const sql::Params &params = {})
    {
        connection1->execute(statement, params);
    }

    // A new document of the account with these lines, its local-currency
    // total that of the ticked lines, not yet posted.
    void beginDocument(const QList<Line> &lineList, const char *account = "A1",
                       const char *date = "2026/12/17")
    {
        // Puts the master into Insert state. Posting from that state makes a new document with a
        // new number, while posting after edit keeps the number.
        master().insert();
        master().setValue(QStringLiteral("BILL_DATE"), QString::fromLatin1(date));
        // A placeholder that the post replaces with the real number. Tests read it back after a
        // refused post to show that no number was assigned.
        master().setValue(QStringLiteral("MASTERBILLID"), QStringLiteral("20261217xxxx"));
        master().setValue(QStringLiteral("ACNT_ID"), QString::fromLatin1(account));
        master().setValue(QStringLiteral("EMPLOYEE_ID"), QStringLiteral("clerk7"));
        // Comes last because each line copies the master's MASTERBILLID and the totals are written
        // back into the master.
        setLines(lineList);
    }

    // Replaces the lines of the current document and brings the header totals in step with them.
    // The master must already be in Insert or Edit state, since its fields are set at the end.
    void setLines(const QList<Line> &lineList)
    {
        // Without this a second call for the same document, as in the test that saves an edited
        // document again, would add to the earlier lines instead of replacing them.
        lines().removeAll();
        double total = 0;
        int count = 0;
        for (const Line &line : lineList) {
            lines().append();
            lines().setValue(QStringLiteral("MASTERBILLID"),
                             master().asString(QStringLiteral("MASTERBILLID")));
            lines().setValue(QStringLiteral("CHK_ID"), QString::fromLatin1(line.chk));
            lines().setValue(QStringLiteral("EXPDATE"), QString::fromLatin1(line.expdate));
            lines().setValue(QStringLiteral("ADVDATE"), QString::fromLatin1(line.advdate));
            lines().setValue(QStringLiteral("AMOUNT"), line.amount);
            lines().setValue(QStringLiteral("RATE"), line.rate);
            lines().setValue(QStringLiteral("CURRAMT"), line.localAmount);
            lines().setValue(QStringLiteral("CHECKED"),
                             line.ticked ? QStringLiteral("T") : QStringLiteral("F"));
            lines().post();
            // Unticked lines stay in the window but count for nothing. Ticked lines of 3000 and
            // 1500 with an unticked one between them give a count of 2 and a total of 4500.
            if (line.ticked) {
                total += line.localAmount.toDouble();
                ++count;
            }
        }
        // Written for an empty list too, as 0 and 0. TOTAL_AMOUNT is left alone, so it keeps
        // whatever the record holds.
        master().setValue(QStringLiteral("TOTAL_COUNT"), double(count));
        master().setValue(QStringLiteral("TOTAL_CURRAMT"), total);
    }

    // Stored lines of a document as "CHK_ID|EXPDATE|ADVDATE|AMOUNT|RATE|CURRAMT|CHECKED".
    QStringList storedLines(const QString &number)
    {
        // Read from the table and not from the record set, so the result shows what was committed.
        // The order is that of CHK_ID, not the order of entry, and a NULL column reads as <null>.
        const data::RecordTable rows = connection1->query(
            QStringLiteral("select CHK_ID, EXPDATE, ADVDATE, AMOUNT, RATE, CURRAMT, CHECKED from REDEEM_SUB "
                           "where MASTERBILLID = :n order by CHK_ID"),
            {{"n", number}});
        return testsupport::rowTexts(rows);
    }

    // Lists the header of each stored document, so an unexpected extra one shows up in the
    // comparison. A NULL here turns into an empty text, unlike in storedLines.
    QStringList storedHeaders()
    {
        const data::RecordTable rows = connection1->query(
            QStringLiteral("select MASTERBILLID, TOTAL_COUNT, TOTAL_CURRAMT, MAIN_ACCNO from REDEEM_MASTER "
                           "order by MASTERBILLID"));
        QStringList found;
        for (const QList<QVariant> &row : rows.rows)
            found << row[0].toString() + u'|' + row[1].toString() + u'|' + row[2].toString() + u'|' +
                         row[3].toString();
        return found;
    }

    qint64 count(const QString &statement)
    {
        // The value calls yield an empty value instead of failing when there is no row, so an
        // empty result counts as 0.
        return connection1->query(statement).rows.value(0).value(0).toLongLong();
    }

    // LAST_ID holds the next number to hand out, not the last one used: once 0001 is taken it
    // reads 2. A date without a counter row reads as 0.
    qint64 counter(const char *date = "2026/12/17")
    {
        return connection1
            ->query(QStringLiteral("select LAST_ID from TEMP_REDEEMID where BILL_DATE = :d"),
                    {{"d", QString::fromLatin1(date)}})
            .rows.value(0)
            .value(0)
            .toLongLong();
    }

    // The number in the window's current record, not in the table. It is the placeholder until a
    // save assigns a number, and it stays readable after a save that failed.
    QString number() { return master().asString(QStringLiteral("MASTERBILLID")); }

    RecordSet &master() { return sets->CDS_RedeemMaster(); }
    RecordSet &lines() { return sets->CDS_RedeemSub(); }

    // Members are destroyed in reverse order, so the saving, the numbering and the record sets go
    // before the boxes and connections they were built on, and the database goes last. Keep this
    // order when adding members.
    testsupport::ThrowawayDatabase database;
    std::unique_ptr<sql::Connection> connection1;
    std::unique_ptr<sql::Connection> connection2;
    test::RecordingMessageBoxes boxes;
    std::unique_ptr<DocumentRecordSets> sets;
    std::unique_ptr<DocumentNumbering> numbering;
    std::unique_ptr<DocumentSaving> saving;
    // Goes up once for each hand-over to the voucher step, including the one made after a failed
    // save of an edited document.
    int voucherSteps = 0;
};

// Follows two documents of one date from entry to storage: the first takes 0001 and the second
// 0002, with the counter one ahead each time.
TEST_F(DocumentSavingTest, ANewDocumentIsNumberedAndStoredWithItsTickedLinesOnly)
{
    // The third line has its own amounts, 50 and 1500, so the header total is 3000 + 1500 = 4500,
    // and it would differ if the unticked line were counted.
    beginDocument({{"11", true}, {"12", false}, {"13", true, 50.0, 1500.0}});
    master().post();

    EXPECT_EQ(number(), QStringLiteral("202612170001"));
    EXPECT_EQ(counter(), 2);
    // The last part, 1102-A1, was not entered by the test; the save took it from the account row.
    EXPECT_EQ(storedHeaders(), QStringList{QStringLiteral("202612170001|2|4500|1102-A1")});
    EXPECT_EQ(storedLines(number()), (QStringList{QStringLiteral("11|2026/12/31|2026/12/10|100|30|3000|T"),
                                                  QStringLiteral("13|2026/12/31|2026/12/10|50|30|1500|T")}));
    EXPECT_EQ(lines().recordCount(), 3) << "the window keeps every line as entered";
    // The window stands on the last line, where the entry ended, so the save must not leave it on
    // another line.
    EXPECT_EQ(lines().recordNumber(), 3);
    EXPECT_EQ(voucherSteps, 1);
    EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();

    // A second document in the same session checks that the counter written by the first save is
    // used and that the lines of the first do not leak into the second.
    beginDocument({{"21", true}});
    master().post();
    EXPECT_EQ(number(), QStringLiteral("202612170002"));
    EXPECT_EQ(storedLines(number()), QStringList{QStringLiteral("21|2026/12/31|2026/12/10|100|30|3000|T")});
    EXPECT_EQ(counter(), 3);
}

// A counter behind the numbers stored for its date (set back, deleted, or
// written by another program) never hands out a stored number: the new
// document gets the next free one and the stored documents keep every line.
TEST_F(DocumentSavingTest, ACounterBehindTheStoredNumbersNeverReplacesAStoredDocument)
{
    // The cases share one rule: the number is the larger of the counter and the highest stored
    // number plus one, and the counter ends one past it.
    struct Case {
        const char *what;
        QList<const char *> stored;
        QVariant counterRow; // none: the row is deleted
        const char *expected;
        qint64 counterAfter;
    };
    // With 0001 and 0007 stored and the counter at 5, the candidates are 5 and 8, so 0008 is taken
    // and the counter becomes 9. With the counter at 6 and just 0001 stored, 6 beats 2. In the
    // five-digit case the highest must be found by value, because as text 2026121710000 sorts
    // before 202612179999.
    const QList<Case> cases = {
        {"set back to 1", {"202612170001", "202612170002"}, 1, "202612170003", 4},
        {"set back below the highest", {"202612170001", "202612170007"}, 5, "202612170008", 9},
        {"deleted", {"202612170001", "202612170002", "202612170003"}, QVariant(), "202612170004", 5},
        {"five-digit numbers stored", {"202612179999", "2026121710000"}, 3, "2026121710001", 10002},
        {"other numbers of the date do not count", {"20261217ABCD", "202612170002"}, 1, "202612170003", 4},
        {"ahead of the stored numbers", {"202612170001"}, 6, "202612170006", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, so headers, lines and counter are emptied to let each
        // start from its own stored numbers.
        execute(QStringLiteral("delete from REDEEM_SUB"));
        execute(QStringLiteral("delete from REDEEM_MASTER"));
        execute(QStringLiteral("delete from TEMP_REDEEMID"));
        for (const char *stored : c.stored) {
            execute(QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE, ACNT_ID) "
                                   "values (:n, '2026/12/17', 'A1')"),
                    {{"n", QString::fromLatin1(stored)}});
            // Two lines with cheque ids that the new document does not use. If the save replaced a
            // stored document, they would be gone or mixed with cheque 11.
            for (const char *chk : {"91", "92"})
                execute(QStringLiteral(
                            "insert into REDEEM_SUB (MASTERBILLID, CHK_ID, CHECKED) values (:n, :c, 'T')"),
                        {{"n", QString::fromLatin1(stored)}, {"c", QString::fromLatin1(chk)}});
        }
        // An invalid variant inserts nothing, which is the case of the deleted counter row.
        if (c.counterRow.isValid())
            execute(
                QStringLiteral("insert into TEMP_REDEEMID (BILL_DATE, LAST_ID) values ('2026/12/17', :id)"),
                {{"id", c.counterRow}});
        // The rows were changed behind the record set, so it is closed and opened again to drop
        // the documents of the case before.
        master().close();
        sets->open();
        boxes.warnings.clear();

        beginDocument({{"11", true}});
        master().post();
        EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
        EXPECT_EQ(number(), QString::fromLatin1(c.expected));
        EXPECT_EQ(counter(), c.counterAfter);
        EXPECT_EQ(storedLines(number()),
                  QStringList{QStringLiteral("11|2026/12/31|2026/12/10|100|30|3000|T")});
        // Each stored document must still have its two lines, with NULL in the columns that the
        // setup left out.
        for (const char *stored : c.stored)
            EXPECT_EQ(storedLines(QString::fromLatin1(stored)),
                      (QStringList{QStringLiteral("91|<null>|<null>|<null>|<null>|<null>|T"),
                                   QStringLiteral("92|<null>|<null>|<null>|<null>|<null>|T")}))
                << stored;
    }
}

// Should a number be held all the same (here by lines whose header is gone),
// a new document's save fails naming it and touches nothing stored.
TEST_F(DocumentSavingTest, ANewDocumentWhoseNumberIsHeldIsNotStoredAndTouchesNothing)
{
    // There is no header and no counter for this date, so the numbering arrives at 0001 all the
    // same. The collision then has to be caught by the save, before its usual replacing of lines
    // would remove cheque 91.
    execute(QStringLiteral(
        "insert into REDEEM_SUB (MASTERBILLID, CHK_ID, CHECKED) values ('202612170001', '91', 'T')"));
    beginDocument({{"11", true}});
    // Does not throw: the check before the post has passed, and a failure from here on is reported
    // in a box.
    master().post();
    ASSERT_EQ(boxes.warnings.size(), 1);
    EXPECT_TRUE(boxes.warnings.first().startsWith(failed)) << boxes.warnings.first().toStdString();
    EXPECT_TRUE(boxes.warnings.first().contains(QStringLiteral("202612170001")))
        << boxes.warnings.first().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER")), 0);
    EXPECT_EQ(storedLines(QStringLiteral("202612170001")),
              QStringList{QStringLiteral("91|<null>|<null>|<null>|<null>|<null>|T")});
    // The voucher step would otherwise work on a document that was not stored.
    EXPECT_EQ(voucherSteps, 0);
}

// The lines come to 3000 + 1500 = 4500, so a balance of 4500 is enough and 4499.99 is not. A NULL
// balance and an account without a row are refused in the same way.
TEST_F(DocumentSavingTest, TheBalanceMustCoverTheLocalCurrencyTotal)
{
    struct Case {
        const char *name;
        const char *account;
        QVariant balance; // invalid: no account row
        bool saved;
        // Needs a valid balance beside it: the account row is inserted with that balance first and
        // then set to NULL by an update.
        bool nullBalance = false;
    };
    const QList<Case> cases = {
        {"equal balance", "B1", 4500.0, true},
        {"one cent short", "B2", 4499.99, false},
        {"null balance", "B3", 1e7, false, true},
        {"missing account", "B4", QVariant(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.warnings.clear();
        if (c.balance.isValid())
            addAccount(c.account, c.balance);
        if (c.nullBalance)
            execute(QStringLiteral("update BANK_ACCOUNT set NOW_AMT = null where ACNT_ID = :id"),
                    {{"id", QString::fromLatin1(c.account)}});
        const qint64 headersBefore = count(QStringLiteral("select count(*) from REDEEM_MASTER"));
        beginDocument({{"11", true}, {"13", true, 50.0, 1500.0}}, c.account);
        // Read after beginDocument, because starting a document on a new date already leaves the
        // counter at 1. Read earlier, it would be 0 and the comparison after a saved post would be
        // off by one.
        const qint64 counterBefore = counter();
        if (c.saved) {
            master().post();
            EXPECT_TRUE(boxes.warnings.isEmpty());
            EXPECT_EQ(counter(), counterBefore + 1);
            continue;
        }
        // The refusal stops the post itself, so the clerk keeps the record as entered and can
        // correct it; the checks below go through state, account, number and counter.
        EXPECT_THROW(master().post(), SilentAbort);
        EXPECT_EQ(boxes.warnings, QStringList{noBalance});
        EXPECT_EQ(master().state(), RecordSetState::Insert);
        EXPECT_EQ(master().asString(QStringLiteral("ACNT_ID")), QString::fromLatin1(c.account));
        EXPECT_EQ(number(), QStringLiteral("20261217xxxx"));
        EXPECT_EQ(counter(), counterBefore) << "no number taken";
        EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER")), headersBefore);
        // Drops the refused record, so that the next case starts its own insert from a clean
        // state.
        master().cancel();
    }
}

// Separates two cases that look alike: no lines at all stops the post, while lines without a tick
// are saved as a header with a count and total of zero.
TEST_F(DocumentSavingTest, ADocumentWithoutLinesIsRefusedAndOneWithoutTicksIsAHeaderOnly)
{
    // The lines are asked for before the balance: an account whose balance
    // would be refused (none, or no account at all) still gets the warning
    // about the lines, and only that one.
    addAccount("N1", 1e7);
    // N1 has a row with a NULL balance and NONE has no row, so both would also fail the balance
    // check. A balance warning here would mean that the checks had changed places.
    execute(QStringLiteral("update BANK_ACCOUNT set NOW_AMT = null where ACNT_ID = 'N1'"));
    for (const char *account : {"N1", "NONE"}) {
        SCOPED_TRACE(account);
        boxes.warnings.clear();
        beginDocument({}, account);
        const qint64 counterBefore = counter();
        EXPECT_THROW(master().post(), SilentAbort);
        EXPECT_EQ(boxes.warnings, QStringList{noLines});
        EXPECT_EQ(master().state(), RecordSetState::Insert);
        EXPECT_EQ(counter(), counterBefore);
        EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER")), 0);
        master().cancel();
    }

    boxes.warnings.clear();
    // The same refusal with an account whose balance is ample, which leaves the lines as the one
    // reason.
    beginDocument({});
    EXPECT_THROW(master().post(), SilentAbort);
    EXPECT_EQ(boxes.warnings, QStringList{noLines});
    EXPECT_EQ(master().state(), RecordSetState::Insert);
    // The counter stands at its first unused number, so none of the refused posts has taken one.
    EXPECT_EQ(counter(), 1);

    boxes.warnings.clear();
    // The refused document is still in Insert state, so giving it lines and posting again is
    // enough; there is no new insert.
    setLines({{"11", false}, {"12", false}});
    master().post();
    EXPECT_TRUE(boxes.warnings.isEmpty());
    EXPECT_EQ(storedHeaders(), QStringList{QStringLiteral("202612170001|0|0|1102-A1")});
    EXPECT_TRUE(storedLines(number()).isEmpty());
}

// Cheque 11 loses its tick, 12 keeps it and 13 gains one. The stored lines go from 11 and 12 to 12
// and 13, which shows that old lines are removed and not just added to.
TEST_F(DocumentSavingTest, ResavingAnEditedDocumentReplacesItsLinesAndKeepsItsNumber)
{
    beginDocument({{"11", true}, {"12", true}, {"13", false}});
    master().post();
    ASSERT_EQ(number(), QStringLiteral("202612170001"));

    master().edit();
    // Changing the date does not renumber the document: the number keeps the 20261217 it was
    // given, although the header is stored with the new date.
    master().setValue(QStringLiteral("BILL_DATE"), QStringLiteral("2026/12/20"));
    setLines({{"11", false}, {"12", true}, {"13", true}});
    master().post();

    EXPECT_EQ(number(), QStringLiteral("202612170001"));
    EXPECT_EQ(counter(), 2);
    EXPECT_EQ(counter("2026/12/20"), 0) << "an edited document's date makes no counter row";
    EXPECT_EQ(storedLines(number()), (QStringList{QStringLiteral("12|2026/12/31|2026/12/10|100|30|3000|T"),
                                                  QStringLiteral("13|2026/12/31|2026/12/10|100|30|3000|T")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER where BILL_DATE = '2026/12/20'")), 1);
}

TEST_F(DocumentSavingTest, TextsAreStoredAsTheyReadWhetherTypedOrReadFromTheDatabase)
{
    // Asks for number() at the time of the call, so the same lambda serves both before and after
    // the record sets are reopened.
    const auto storedTexts = [this] {
        QStringList found;
        for (const QList<QVariant> &row :
             connection1
                 ->query(QStringLiteral("select CHK_ID, PROVIDER_NAME, REMARK from REDEEM_SUB "
                                        "where MASTERBILLID = :n order by CHK_ID"),
                         {{"n", number()}})
                 .rows)
            found << row[0].toString() + u'|' + row[1].toString() + u'|' + row[2].toString();
        return found;
    };
    beginDocument({{"11", true}, {"12", true}});
    // After beginDocument the line set stands on the last line, cheque 12, so it has to be moved
    // to reach cheque 11.
    lines().first();
    lines().edit();
    lines().setValue(QStringLiteral("PROVIDER_NAME"), QStringLiteral("第一商業銀行"));
    // This character is one that code page 950 adds to plain Big5, so a conversion limited to the
    // plain set would lose it.
    lines().setValue(QStringLiteral("REMARK"), QStringLiteral("碁"));
    lines().post();
    master().post();
    const QStringList typed = {QStringLiteral("11|第一商業銀行|碁"), QStringLiteral("12||")};
    ASSERT_EQ(storedTexts(), typed);

    // Read back from the database, the lines keep the texts' Big5 bytes; a
    // save stores them again as they were.
    master().close();
    sets->open();
    ASSERT_TRUE(master().locate(QStringLiteral("MASTERBILLID"), QStringLiteral("202612170001")));
    // Just the header's NOTE changes. The save rewrites the lines as well, and a text converted
    // twice on the way would show in the comparison below.
    master().edit();
    master().setValue(QStringLiteral("NOTE"), QStringLiteral("again"));
    master().post();
    EXPECT_EQ(storedTexts(), typed);
}

// Three saves go against the first document's hold on cheque 13: one answered no, one let through,
// and one of a document that by then holds the cheque itself.
TEST_F(DocumentSavingTest, TickedChequesThatAnotherDocumentHoldsAreCashedAgainOnlyWhenTheClerkSaysSo)
{
    addNotes(11, 14);
    beginDocument({{"11", true}, {"12", false}, {"13", true}});
    master().post();
    ASSERT_EQ(number(), QStringLiteral("202612170001"));
    // Names cheque 13 alone. Cheque 12 was unticked in the first document and so was not stored,
    // and cheque 14 is not ticked in the second.
    const QString question = QStringLiteral("下列票據已於其他兌現單兌現:\n"
                                            "票據 13 已於兌現單 202612170001 兌現\n"
                                            "確定仍要兌現?");

    // No: nothing is written, no number is taken, the entries stay.
    beginDocument({{"12", true}, {"13", true}, {"14", false}});
    // One answer is queued and the first question uses it up. The posts after it have none queued,
    // and the recording boxes then let the save go on.
    boxes.answers = {ui::ResultNo};
    EXPECT_THROW(master().post(), SilentAbort);
    EXPECT_EQ(boxes.questions, QStringList{question}) << "an unticked stored line holds nothing";
    EXPECT_EQ(master().state(), RecordSetState::Insert);
    EXPECT_EQ(number(), QStringLiteral("20261217xxxx"));
    EXPECT_EQ(lines().recordCount(), 3);
    EXPECT_EQ(counter(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER")), 1);
    EXPECT_EQ(voucherSteps, 1) << "a save stopped before it posts hands nothing over";

    // Yes: saved as usual.
    boxes.questions.clear();
    // Posts the record that the refusal left in Insert state, so the entries must have survived
    // for two lines to be stored.
    master().post();
    EXPECT_EQ(boxes.questions, QStringList{question});
    EXPECT_EQ(number(), QStringLiteral("202612170002"));
    EXPECT_EQ(storedLines(number()).size(), 2);

    // A document saved again does not hold its own cheques against itself.
    boxes.questions.clear();
    master().edit();
    master().post();
    // Both documents now hold cheque 13, yet the question is unchanged: it names 0001 and leaves
    // out 0002, the document being saved.
    EXPECT_EQ(boxes.questions, QStringList{question});
    beginDocument({{"14", true}});
    master().post();
    // The list is not cleared before this post, so a size of 1 is the earlier question and no new
    // one.
    EXPECT_EQ(boxes.questions.size(), 1) << "nobody holds cheque 14";
}

// A batch of 1200 checks both the size of the lookup and the shortening of the message: 15 cheques
// are listed and 1200 - 15 = 1185 are counted.
TEST_F(DocumentSavingTest, TheQuestionListsFifteenHeldChequesAndCountsTheRest)
{
    QList<Line> batch;
    // Owns the characters that the lines in the batch point to, so it must live until the second
    // beginDocument has copied them.
    QList<QByteArray> names;
    for (int cheque = 0; cheque < 1200; ++cheque)
        names << QByteArray::number(100000 + cheque);
    for (const QByteArray &name : names)
        batch.append({name.constData(), true, 1.0, 1.0, 1.0});
    // The range ends at 100000 + 1199, matching the names made above.
    addNotes(100000, 101199);
    beginDocument(batch);
    master().post();
    ASSERT_EQ(number(), QStringLiteral("202612170001"));

    beginDocument(batch);
    boxes.answers = {ui::ResultNo};
    EXPECT_THROW(master().post(), SilentAbort);
    ASSERT_EQ(boxes.questions.size(), 1);
    const QStringList asked = boxes.questions.first().split(u'\n');
    // One heading, fifteen cheques, the line with the remaining count and the closing question: 18
    // lines, with the count at index 16.
    EXPECT_EQ(asked.size(), 1 + 15 + 2);
    EXPECT_EQ(asked.value(1), QStringLiteral("票據 100000 已於兌現單 202612170001 兌現"));
    EXPECT_EQ(asked.value(16), QStringLiteral("…另有 1185 張"));
    EXPECT_EQ(master().state(), RecordSetState::Insert);
}

TEST_F(DocumentSavingTest, ValuesAreStoredInTheirColumnsForms)
{
    // The values follow the order of Line, amount, local amount, rate, whereas storedLines puts
    // the rate before the local amount. The unset rate therefore shows as 0 in the middle, and
    // both ways of writing a short month and day come back with zeros.
    beginDocument({{"11", true, 0.30000000000000004, 1234567.891, QVariant(), "2024/5/7", "2024/ 5/ 8"}});
    master().post();
    EXPECT_EQ(storedLines(number()),
              QStringList{QStringLiteral("11|2024/05/07|2024/05/08|0.3|0|1234567.891|T")});
    // Empty texts are stored as empty texts, not as NULL.
    EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_SUB where PROVIDER_ID = '' and REMARK = '' "
                                   "and MONEY_ID = ''")),
              1);
    // beginDocument does not set AGREE, NOTE or TOTAL_AMOUNT, so this checks what the save stores
    // for fields left untouched.
    EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER where AGREE = '' and NOTE = '' "
                                   "and TOTAL_AMOUNT = 0")),
              1);
}

// Each column of the first stored row of `table` as "COLUMN=value", in the
// order named.
QStringList storedColumns(sql::Connection &connection, const QString &table, const QStringList &columns)
{
    // There is no ordering, so the result is well defined just when the table holds a single row;
    // the caller checks the row counts for that reason.
    const data::RecordTable rows =
        connection.query(QStringLiteral("select %1 from %2").arg(columns.join(u','), table));
    QStringList found;
    // With no rows this is an empty list, and each column then reads as <null> instead of the
    // access failing.
    const QList<QVariant> row = rows.rows.value(0);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QVariant value = row.value(i);
        found << columns[i] + u'=' + (value.isNull() ? QStringLiteral("<null>") : value.toString());
    }
    return found;
}

TEST_F(DocumentSavingTest, EveryHeaderAndLineColumnIsStoredInItsOwnColumn)
{
    // A distinct value in every column, so that two columns written into
    // each other's places cannot pass.
    beginDocument({});
    // EMPLOYEE_ID overrides what beginDocument entered. MAIN_ACCNO is filled on purpose, to show
    // that the save replaces it with the account's ledger account.
    const QList<std::pair<const char *, QVariant>> header = {
        {"ACNT_NO", QStringLiteral("ACNO-1")},
        {"BANK_NAME", QStringLiteral("BANK-2")},
        {"EMPLOYEE_ID", QStringLiteral("EMP-3")},
        {"AGREE", QStringLiteral("AGR-4")},
        {"TOTAL_AMOUNT", 55.25},
        {"NOTE", QStringLiteral("NOTE-5")},
        {"CHG_DATE", QStringLiteral("2026/12/18")},
        {"CHG_USER", QStringLiteral("CHG-6")},
        {"DEP_NO", QStringLiteral("DEP-7")},
        {"MAIN_ACCNO", QStringLiteral("ACC-8")},
    };
    for (const auto &[column, value] : header)
        master().setValue(QString::fromLatin1(column), value);
    // The line is appended by hand because setLines fills just some of the columns.
    lines().append();
    const QList<std::pair<const char *, QVariant>> line = {
        {"MASTERBILLID", QStringLiteral("20261217xxxx")},
        {"CHK_ID", QStringLiteral("CHK-11")},
        {"PROVIDER_ID", QStringLiteral("PRV-12")},
        {"PROVIDER_NAME", QStringLiteral("PRVNAME-13")},
        {"EXPDATE", QStringLiteral("2026/12/31")},
        {"ADVDATE", QStringLiteral("2026/12/10")},
        {"AMOUNT", 101.5},
        {"MONEY_ID", QStringLiteral("MON-14")},
        {"RATE", 29.5},
        {"CURRAMT", 2994.25},
        {"REMARK", QStringLiteral("RMK-15")},
        {"KEYINTIME", QStringLiteral("2026/12/17 10:11:12")},
        {"CHECKED", QStringLiteral("T")},
    };
    for (const auto &[column, value] : line)
        lines().setValue(QString::fromLatin1(column), value);
    lines().post();
    // setLines ran on an empty list and left both totals at 0, so they are set here to fit the one
    // ticked line: 101.5 at 29.5 is 2994.25.
    master().setValue(QStringLiteral("TOTAL_COUNT"), 1.0);
    master().setValue(QStringLiteral("TOTAL_CURRAMT"), 2994.25);
    master().post();
    ASSERT_EQ(number(), QStringLiteral("202612170001"));

    EXPECT_EQ(storedColumns(*connection1, QStringLiteral("REDEEM_MASTER"),
                            {"MASTERBILLID", "BILL_DATE", "ACNT_ID", "ACNT_NO", "BANK_NAME", "EMPLOYEE_ID",
                             "AGREE", "TOTAL_COUNT", "TOTAL_AMOUNT", "TOTAL_CURRAMT", "NOTE", "CHG_DATE",
                             "CHG_USER", "DEP_NO", "MAIN_ACCNO"}),
              (QStringList{"MASTERBILLID=202612170001", "BILL_DATE=2026/12/17", "ACNT_ID=A1",
                           "ACNT_NO=ACNO-1", "BANK_NAME=BANK-2", "EMPLOYEE_ID=EMP-3", "AGREE=AGR-4",
                           "TOTAL_COUNT=1", "TOTAL_AMOUNT=55.25", "TOTAL_CURRAMT=2994.25", "NOTE=NOTE-5",
                           "CHG_DATE=2026/12/18", "CHG_USER=CHG-6", "DEP_NO=DEP-7",
                           // The account's ledger account replaces what the header held.
                           "MAIN_ACCNO=1102-A1"}));
    EXPECT_EQ(storedColumns(*connection1, QStringLiteral("REDEEM_SUB"),
                            {"MASTERBILLID", "CHK_ID", "PROVIDER_ID", "PROVIDER_NAME", "EXPDATE", "ADVDATE",
                             "AMOUNT", "MONEY_ID", "RATE", "CURRAMT", "REMARK", "KEYINTIME", "CHECKED"}),
              (QStringList{"MASTERBILLID=202612170001", "CHK_ID=CHK-11", "PROVIDER_ID=PRV-12",
                           "PROVIDER_NAME=PRVNAME-13", "EXPDATE=2026/12/31", "ADVDATE=2026/12/10",
                           "AMOUNT=101.5", "MONEY_ID=MON-14", "RATE=29.5", "CURRAMT=2994.25", "REMARK=RMK-15",
                           "KEYINTIME=2026/12/17 10:11:12", "CHECKED=T"}));
    // One row in each table means that the columns compared above belong to this document.
    EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_SUB")), 1);
}

// Covers failures found in the line's values and one raised by the database, first for new
// documents and then for an edited one, whose stored lines must survive.
TEST_F(DocumentSavingTest, AFailingSaveStoresNothingAndKeepsThePreviousVersion)
{
    execute(QStringLiteral("create exception E_REFUSED 'refused'"));
    // The trigger refuses just the cheque named BAD, so the same setup also serves the lines that
    // are meant to be stored.
    execute(QStringLiteral("create trigger T_REFUSE for REDEEM_SUB before insert as begin "
                           "if (new.CHK_ID = 'BAD') then exception E_REFUSED; end"));
    // The save's connection attaches after the trigger exists.
    connection2 = std::make_unique<sql::Connection>(database.params());
    struct Case {
        const char *name;
        Line bad;
    };
    // An empty due date, 30 February as cashing date, and a line that the trigger refuses.
    const QList<Case> cases = {
        {"empty due date", {"14", true, 1.0, 1.0, 1.0, ""}},
        {"impossible cashing date", {"14", true, 1.0, 1.0, 1.0, "2026/12/31", "2026/02/30"}},
        {"statement refused", {"BAD", true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.warnings.clear();
        // The good line comes before the bad one, so by the time the save fails there may be work
        // to undo, and the empty tables below show that nothing of it stays.
        beginDocument({{"11", true}, c.bad});
        const qint64 counterBefore = counter();
        master().post();
        ASSERT_EQ(boxes.warnings.size(), 1) << boxes.transcript();
        EXPECT_TRUE(boxes.warnings.first().startsWith(failed)) << boxes.warnings.first().toStdString();
        // The number does not come back when the save is undone. The next document gets a higher
        // one, and a gap remains.
        EXPECT_EQ(counter(), counterBefore + 1) << "the number is used up";
        EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER")), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_SUB")), 0);
        // The save must put back what it took even when it fails: the display of the lines goes on
        // and no transaction stays open. An open one would stop the next save on this connection
        // from starting.
        EXPECT_FALSE(lines().displaySuspended());
        EXPECT_FALSE(connection2->inTransaction());
    }
    EXPECT_EQ(voucherSteps, 0) << "no voucher for a new document that is not stored";

    boxes.warnings.clear();
    beginDocument({{"11", true}, {"12", true}});
    master().post();
    const QString saved = number();
    EXPECT_EQ(voucherSteps, 1);
    master().edit();
    // Cheque 13 has no due date, so this save fails. Its stored version with cheques 11 and 12 has
    // to remain, although saving an edited document replaces its lines.
    setLines({{"11", true}, {"13", true, 1.0, 1.0, 1.0, ""}});
    master().post();
    ASSERT_EQ(boxes.warnings.size(), 1) << boxes.transcript();
    EXPECT_TRUE(boxes.warnings.first().startsWith(failed)) << boxes.warnings.first().toStdString();
    EXPECT_EQ(voucherSteps, 2) << "an edited document whose save failed keeps its earlier saving";
    EXPECT_EQ(storedLines(saved), (QStringList{QStringLiteral("11|2026/12/31|2026/12/10|100|30|3000|T"),
                                               QStringLiteral("12|2026/12/31|2026/12/10|100|30|3000|T")}));
}

// A save the database refuses: the clerk's box keeps the described text and
// names a cause the clerk can act on, what the system said is under the
// details, and the diagnostic log holds one entry for it with the document
// number and Firebird's codes.
TEST_F(DocumentSavingTest, ARefusedSaveIsToldWithItsCauseAndDetailsAndLoggedOnce)
{
    execute(QStringLiteral("create exception E_REFUSED 'the suite refuses this cheque'"));
    execute(QStringLiteral("create trigger T_REFUSE for REDEEM_SUB before insert as begin "
                           "if (new.CHK_ID = 'BAD') then exception E_REFUSED; end"));
    // Opened anew so that the connection used by the save comes after the trigger was created.
    connection2 = std::make_unique<sql::Connection>(database.params());
    QTemporaryDir logDirectory;
    ASSERT_TRUE(logDirectory.isValid());
    const hostfiles::DiagnosticLog log(logDirectory.filePath(QStringLiteral("Redeem.log")));
    // Wraps the recording boxes, so a message is both recorded for the test and logged. The
    // context is a function because the document number is not known until the save has assigned
    // it.
    DiagnosticBoxes logged(boxes, log, [this] {
        return DiagnosticBoxes::Context{QStringLiteral("clerk7"), QStringLiteral("儲存F8"), number()};
    });
    const DocumentNumbering::ConnectionSource second = [this]() -> sql::Connection & { return *connection2; };
    // Takes the place of the fixture's saving, this time with the logging boxes; the record sets
    // and the numbering stay the same.
    saving = std::make_unique<DocumentSaving>(*sets, *connection1, second, *numbering, logged);

    struct Case {
        const char *what;
        Line bad;
        QStringList toldHas; // what the box says besides the described text
        QString detailsHas;  // what the details hold of what the system said
        qint64 code;         // a Firebird code the log keeps; 0: none
    };
    // The first case is a fault in a line's own value, so the box must name the note and the
    // column and no Firebird code is expected. In the second Firebird raises an exception, whose
    // text belongs in the details and whose code, isc_except, belongs in the log.
    const QList<Case> cases = {
        {"a ticked note without a due date",
         {"14", true, 1.0, 1.0, 1.0, ""},
         {"14", "EXPDATE"},
         QStringLiteral("EXPDATE"),
         0},
        {"a trigger of the suite refuses the line",
         {"BAD", true},
         {},
         QStringLiteral("the suite refuses this cheque"),
         isc_except},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.warnings.clear();
        boxes.details.clear();
        // The log adds to its file, so it is removed to let the count of one entry below apply to
        // this case alone.
        QFile::remove(log.filePath());
        beginDocument({{"11", true}, c.bad});
        master().post();

        ASSERT_EQ(boxes.warnings.size(), 1) << boxes.transcript();
        const QString told = boxes.warnings.first();
        EXPECT_TRUE(told.startsWith(failed)) << told.toStdString();
        for (const QString &part : c.toldHas)
            EXPECT_TRUE(told.contains(part)) << told.toStdString();
        ASSERT_EQ(boxes.details.size(), 1);
        EXPECT_TRUE(boxes.details.first().details().contains(c.detailsHas))
            << boxes.details.first().details().toStdString();
        EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER")), 0) << "nothing is stored";

        const QList<hostfiles::DiagnosticEntry> entries = log.read();
        ASSERT_EQ(entries.size(), 1) << "one entry for one refused save";
        const hostfiles::DiagnosticEntry &entry = entries.first();
        // The number assigned to the failed save stays in the window, which lets the log entry be
        // matched with what the clerk saw.
        EXPECT_EQ(entry.document, number());
        EXPECT_EQ(entry.user, QStringLiteral("clerk7"));
        EXPECT_EQ(entry.operation, QStringLiteral("儲存F8"));
        EXPECT_EQ(entry.window, QStringLiteral("FormRedeem"));
        // The log keeps the full text of the box, including the cause that follows the fixed
        // beginning.
        EXPECT_EQ(entry.told, told);
        if (c.code != 0) {
            EXPECT_TRUE(entry.diagnosis.codes.contains(c.code)) << entry.toText().toStdString();
            EXPECT_FALSE(entry.diagnosis.sqlState.isEmpty()) << entry.toText().toStdString();
        }
    }
}

// The suite's table holds a text narrower than the window's line: the save
// fails naming the note, the column and both widths in bytes.
TEST_F(DocumentSavingTest, AValueTooWideForTheSuitesColumnNamesTheNoteTheColumnAndBothWidths)
{
    // Released from the users down to the connections they were built on. Both connections must be
    // closed, because Firebird does not drop a table that another connection still has in use.
    saving.reset();
    numbering.reset();
    sets.reset();
    connection2.reset();
    connection1.reset();
    {
        // Lives in its own block, so it is closed again before the new connections open on the
        // changed table.
        sql::Connection admin(database.params());
        admin.execute(QStringLiteral("drop table REDEEM_SUB"));
        admin.execute(QStringLiteral(
            "create table REDEEM_SUB (MASTERBILLID VARCHAR(20) NOT NULL, CHK_ID VARCHAR(20), PROVIDER_ID "
            "VARCHAR(10),\n"
            " PROVIDER_NAME VARCHAR(4), EXPDATE VARCHAR(10), ADVDATE VARCHAR(10), AMOUNT DOUBLE PRECISION,\n"
            " MONEY_ID VARCHAR(10), RATE DOUBLE PRECISION, CURRAMT DOUBLE PRECISION, REMARK VARCHAR(10),\n"
            " KEYINTIME VARCHAR(20), CHECKED VARCHAR(5))"));
    }
    // Builds the same chain as SetUp, in the same order. Account A1 is still there, since just the
    // one table was replaced.
    connection1 = std::make_unique<sql::Connection>(database.params());
    connection2 = std::make_unique<sql::Connection>(database.params());
    sets = std::make_unique<DocumentRecordSets>(*connection1);
    const DocumentNumbering::ConnectionSource second = [this]() -> sql::Connection & { return *connection2; };
    numbering = std::make_unique<DocumentNumbering>(*sets, second);
    saving = std::make_unique<DocumentSaving>(*sets, *connection1, second, *numbering, boxes);
    sets->open();

    beginDocument({{"11", true}, {"12", true}});
    lines().last();
    lines().edit();
    // Four characters of two bytes each in Big5 make 8 bytes. The name fits the column's 4 when
    // counted in characters but not in bytes, which is how the message must count.
    lines().setValue(QStringLiteral("PROVIDER_NAME"), QStringLiteral("大同電子"));
    lines().post();
    master().post();

    ASSERT_EQ(boxes.warnings.size(), 1) << boxes.transcript();
    const QString told = boxes.warnings.first();
    EXPECT_TRUE(told.startsWith(failed)) << told.toStdString();
    for (const char *part : {"12", "PROVIDER_NAME", "8 bytes", "4 bytes"})
        EXPECT_TRUE(told.contains(QString::fromUtf8(part))) << part << ": " << told.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER")), 0);
}

TEST_F(DocumentSavingTest, ASaveThatCannotStartIsToldAndWritesNothing)
{
    beginDocument({{"11", true}});
    {
        // Holds a transaction open on the connection that the save needs, so the save cannot begin
        // its own. The box then shows the fixed text alone, with no cause after it.
        sql::Transaction open(*connection2);
        master().post();
        EXPECT_EQ(boxes.warnings, QStringList{failed});
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER")), 0);
    EXPECT_EQ(voucherSteps, 0);
}

TEST_F(DocumentSavingTest, ASecondConnectionThatCannotBeHadIsAFailedSave)
{
    // Just the save gets the source that throws; the numbering keeps the working one from SetUp.
    // The error must end in the box and not leave post.
    saving = std::make_unique<DocumentSaving>(
        *sets, *connection1, []() -> sql::Connection & { throw Error(QStringLiteral("server lost")); },
        *numbering, boxes);
    // The callback belongs to the object that was replaced, so the new one needs it set again for
    // the count below to mean anything.
    saving->setTransferVoucher([this] { ++voucherSteps; });
    beginDocument({{"11", true}});
    master().post();
    EXPECT_EQ(boxes.warnings, QStringList{failed});
    EXPECT_EQ(count(QStringLiteral("select count(*) from REDEEM_MASTER")), 0);
    EXPECT_EQ(voucherSteps, 0);
}

TEST_F(DocumentSavingTest, DeletingAsksThenRemovesTheDocumentAndItsVoucherHeads)
{
    beginDocument({{"11", true}, {"12", true}});
    master().post();
    const QString saved = number();
    // V1 has both the document as source and the flag S. V2 differs in the flag and V3 in the
    // source, so a delete that tested just one of the two would remove too many heads.
    for (const auto &[voucher, source, flag] : {std::tuple{"V1", saved, "S"}, std::tuple{"V2", saved, "P"},
                                                std::tuple{"V3", QStringLiteral("other"), "S"}})
        execute(
            QStringLiteral("insert into ACC_MAIN (MASTERBILLID, SOURCE_ID, SOURCE_FLAG) values (:v, :s, :f)"),
            {{"v", QString::fromLatin1(voucher)}, {"s", source}, {"f", QString::fromLatin1(flag)}});
    execute(QStringLiteral("insert into ACC_MAST (MASTERBILLID, ITEM_NO) values ('V1', 1)"));
    // Counts headers, lines, voucher heads and the rows of ACC_MAST, in that order, so that a
    // single comparison shows what each attempt changed.
    const auto snapshot = [this] {
        return QList<qint64>{count(QStringLiteral("select count(*) from REDEEM_MASTER")),
                             count(QStringLiteral("select count(*) from REDEEM_SUB")),
                             count(QStringLiteral("select count(*) from ACC_MAIN")),
                             count(QStringLiteral("select count(*) from ACC_MAST"))};
    };
    ASSERT_EQ(snapshot(), (QList<qint64>{1, 2, 3, 1}));

    boxes.answers = {ui::ResultNo};
    // A no ends the delete with SilentAbort, and both the tables and the window keep the document.
    EXPECT_THROW(master().deleteRecord(), SilentAbort);
    EXPECT_EQ(boxes.questions, QStringList{deleteQuestion});
    EXPECT_EQ(snapshot(), (QList<qint64>{1, 2, 3, 1}));
    EXPECT_EQ(master().recordCount(), 1);

    // A statement that fails undoes the ones before it.
    execute(QStringLiteral("create exception E_KEEP 'voucher heads are kept'"));
    execute(QStringLiteral("create trigger T_KEEP for ACC_MAIN before delete as begin "
                           "exception E_KEEP; end"));
    boxes.answers = {ui::ResultYes};
    // Unlike a failed save, a failed delete leaves the call as an Error. The document must still
    // be there in the database and in the window.
    EXPECT_THROW(master().deleteRecord(), Error);
    EXPECT_EQ(snapshot(), (QList<qint64>{1, 2, 3, 1}));
    EXPECT_EQ(master().recordCount(), 1);

    execute(QStringLiteral("drop trigger T_KEEP"));
    boxes.answers = {ui::ResultYes};
    master().deleteRecord();
    // The header and its two lines are gone, and one of three voucher heads, V1. The row in
    // ACC_MAST that belonged to V1 stays, since the delete reaches the heads alone.
    EXPECT_EQ(snapshot(), (QList<qint64>{0, 0, 2, 1}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from ACC_MAIN where SOURCE_ID = 'other'")), 1);
    EXPECT_EQ(master().recordCount(), 0);
}

} // namespace
} // namespace redeem::cashing
