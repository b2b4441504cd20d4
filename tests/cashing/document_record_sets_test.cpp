// The document's working copies read from a real database: the headers in
// number order, the lines of the current header reloaded from the database
// on every cursor move, and the line numbers.

#include "cashing/document_record_sets.h"
#include "platform/sql/connection.h"
#include "schema/module_database.h"
#include "support/firebird_fixture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <memory>

namespace redeem::cashing {
namespace {

using data::RecordSet;

// Checks how the header set and the line set follow each other on a real database. Tests first
// store rows with addHeader and addLine, then call openSets, which reads the headers and loads the
// lines of the first one. From then on a header move fetches that header's lines afresh, so rows
// added later and local changes dropped on the way show whether the reload took place. The later
// tests pin down the declared fields, their order and their widths, whatever the tables look like.
class DocumentRecordSetsTest : public testing::Test {
  protected:
    void SetUp() override
    {
        schema::createModuleTables(database.params(), schema::Contents::TablesOnly);
        connection = std::make_unique<sql::Connection>(database.params());
    }

    // The total is stored as given and has no tie to any lines, so a test can tell a stored total
    // from one added up.
    void addHeader(const QString &number, double totalAmount = 0)
    {
        connection->execute(
            QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE, TOTAL_AMOUNT) "
                           "values (:number, :date, :total)"),
            {{"number", number}, {"date", QStringLiteral("2026/12/16")}, {"total", totalAmount}});
    }

    void addLine(const QString &number, const QString &chequeId, const QString &payee = QStringLiteral("P"),
                 double amount = 100)
    {
        // Every line starts with CHECKED as T, which lets a test spot a local F that outlived a
        // reload. Columns are named, so the insert also works after a test has reordered the
        // table.
        connection->execute(
            QStringLiteral("insert into REDEEM_SUB (MASTERBILLID, CHK_ID, PROVIDER_NAME, AMOUNT, "
                           "CHECKED) values (:number, :cheque, :payee, :amount, 'T')"),
            {{"number", number}, {"cheque", chequeId}, {"payee", payee}, {"amount", amount}});
    }

    // Headers are read at open, so a test stores them before calling this. Each call gives a new,
    // independent pair of sets.
    std::unique_ptr<DocumentRecordSets> openSets()
    {
        auto sets = std::make_unique<DocumentRecordSets>(*connection);
        sets->open();
        return sets;
    }

    testsupport::ThrowawayDatabase database;
    std::unique_ptr<sql::Connection> connection;
};

// Reads through valueAt and leaves the cursor alone; stepping through the headers with next()
// would reload the lines at each step.
QStringList column(RecordSet &set, const QString &field)
{
    QStringList values;
    for (int row = 0; row < set.recordCount(); ++row)
        values << set.valueAt(row, set.fieldIndex(field)).toString();
    return values;
}

// Used where lines are compared by content, so that those tests do not depend on the order the
// lines arrive in. Takes a copy, leaving the caller's list as it was.
QStringList sorted(QStringList values)
{
    values.sort();
    return values;
}

// Lists RECID in row order, again without moving the cursor.
QList<QVariant> lineNumbers(RecordSet &lines)
{
    QList<QVariant> numbers;
    for (int row = 0; row < lines.recordCount(); ++row)
        numbers << lines.valueAt(row, lines.fieldIndex(QStringLiteral("RECID")));
    return numbers;
}

// The numbering expected for `count` lines: 3 gives 1, 2, 3, and 0 gives an empty list.
QList<QVariant> oneTo(int count)
{
    QList<QVariant> numbers;
    for (qint64 n = 1; n <= count; ++n)
        numbers << QVariant(n);
    return numbers;
}

TEST_F(DocumentRecordSetsTest, OpensHeadersByNumberWithTheLinesOfTheFirst)
{
    // Stored out of order on purpose, so that insertion order cannot pass for number order.
    for (const char *number : {"202612050001", "202611300002", "202612010001", "202611300001"})
        addHeader(QString::fromLatin1(number));
    // The payee and the amount check that Chinese text and a fraction come back unchanged.
    addLine(QStringLiteral("202611300001"), QStringLiteral("901"), QStringLiteral("新光紡織廠"), 46800.5);
    addLine(QStringLiteral("202611300001"), QStringLiteral("902"));
    // Belongs to the last header; if it showed up below, the lines would not have been limited to
    // the current document.
    addLine(QStringLiteral("202612050001"), QStringLiteral("950"));

    auto sets = openSets();
    RecordSet &headers = sets->CDS_RedeemMaster();
    RecordSet &lines = sets->CDS_RedeemSub();
    EXPECT_EQ(column(headers, QStringLiteral("MASTERBILLID")),
              QStringList({"202611300001", "202611300002", "202612010001", "202612050001"}));
    // Record numbers count from 1, so this is the first header.
    EXPECT_EQ(headers.recordNumber(), 1);
    ASSERT_TRUE(lines.isOpen());
    EXPECT_EQ(sorted(column(lines, QStringLiteral("CHK_ID"))), QStringList({"901", "902"}));
    // value() reads the current record, so the cursor has to stand on cheque 901 first.
    ASSERT_TRUE(lines.locate(QStringLiteral("CHK_ID"), QStringLiteral("901")));
    EXPECT_EQ(lines.value(QStringLiteral("PROVIDER_NAME")), QVariant(QStringLiteral("新光紡織廠")));
    EXPECT_EQ(lines.value(QStringLiteral("AMOUNT")), QVariant(46800.5));
    EXPECT_TRUE(sets->CDS_AccDep().isOpen());
    EXPECT_FALSE(sets->CDS_BankAccount().isOpen()) << "the account look-up waits for its first drop-down";
}

TEST_F(DocumentRecordSetsTest, HeadersComeInTheOrderFirebirdGivesTheirNumbers)
{
    // Saved in no order of their numbers, with numbers that differ only in a
    // blank, a control character, a letter's case or Big5 bytes.
    for (const QString &number : {QStringLiteral("202612050001"), QStringLiteral("20261205000"),
                                  QStringLiteral("2026120500 1"), QStringLiteral("2026120500\u00011"),
                                  QStringLiteral("兌現0001"), QStringLiteral("a0001"), QStringLiteral("A0001"),
                                  QStringLiteral("202611300002"), QStringLiteral("2026113"),
                                  QStringLiteral("20261130"), QStringLiteral("兌0001"), QStringLiteral("0")})
        addHeader(number);
    // Firebird's own answer is the yardstick, so the test holds no assumption about how blanks,
    // control characters, case or Chinese characters sort.
    const data::RecordTable byFirebird =
        connection->query(QStringLiteral("select MASTERBILLID from REDEEM_MASTER order by MASTERBILLID"));
    QStringList expected;
    for (const QList<QVariant> &row : byFirebird.rows)
        expected << row.value(0).toString();

    auto sets = openSets();
    // The whole sequence is compared, so one pair of neighbours in the wrong order is enough to
    // fail.
    EXPECT_EQ(column(sets->CDS_RedeemMaster(), QStringLiteral("MASTERBILLID")), expected);
}

TEST_F(DocumentRecordSetsTest, DocumentsWithoutStoredLinesShowNoLines)
{
    // headerCount is what the header set should hold; the line set should be open and empty in
    // every case.
    struct Case {
        const char *name;
        QStringList headers;
        QStringList linesOf; // one stored line for each number listed
        int headerCount;
    };
    // In the third case the cursor stands on 202612160001 while the only stored line belongs to
    // 202612160002, so it must stay out of sight.
    const Case cases[] = {
        {"empty database", {}, {}, 0},
        {"header without lines", {"202612160001"}, {}, 1},
        {"only other documents have lines", {"202612160001", "202612160002"}, {"202612160002"}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so each starts by clearing both tables.
        connection->execute(QStringLiteral("delete from REDEEM_SUB"));
        connection->execute(QStringLiteral("delete from REDEEM_MASTER"));
        for (const QString &number : c.headers)
            addHeader(number, 1234.5);
        for (const QString &number : c.linesOf)
            addLine(number, QStringLiteral("L-") + number);

        // New sets for each case, since the headers are read at open.
        auto sets = openSets();
        EXPECT_EQ(sets->CDS_RedeemMaster().recordCount(), c.headerCount);
        EXPECT_TRUE(sets->CDS_RedeemSub().isOpen());
        EXPECT_TRUE(sets->CDS_RedeemSub().isEmpty());
        // Without a header there is no current record whose total could be read.
        if (c.headerCount > 0) {
            // 1234.5 has no lines behind it; a total worked out from the lines would not match.
            EXPECT_EQ(sets->CDS_RedeemMaster().value(QStringLiteral("TOTAL_AMOUNT")), QVariant(1234.5))
                << "totals are shown as stored";
        }
    }
}

TEST_F(DocumentRecordSetsTest, EveryCursorMoveReloadsTheLinesFromTheDatabase)
{
    const QStringList numbers{"202612160001", "202612160002", "202612160003"};
    for (const QString &number : numbers) {
        addHeader(number);
        addLine(number, number + QStringLiteral("-a"));
    }
    auto sets = openSets();
    RecordSet &headers = sets->CDS_RedeemMaster();
    RecordSet &lines = sets->CDS_RedeemSub();
    // Run on the spot: steps to the second header to take its bookmark, then returns to the first,
    // where the moves below are meant to begin.
    const data::Bookmark onSecond = [&] {
        headers.next();
        const data::Bookmark mark = headers.bookmark();
        headers.first();
        return mark;
    }();

    struct Move {
        const char *name;
        std::function<void()> run;
        QString lands;
    };
    // Each move starts where the one before it ended: from the first header to the second, first,
    // third, first, third and second. Every one therefore changes the current header, and
    // reordering them could turn one into a move that goes nowhere.
    const Move moves[] = {
        {"next", [&] { headers.next(); }, numbers[1]},
        {"prior", [&] { headers.prior(); }, numbers[0]},
        {"last", [&] { headers.last(); }, numbers[2]},
        {"first", [&] { headers.first(); }, numbers[0]},
        {"locate", [&] { ASSERT_TRUE(headers.locate(QStringLiteral("MASTERBILLID"), numbers[2])); },
         numbers[2]},
        {"go to bookmark", [&] { headers.gotoBookmark(onSecond); }, numbers[1]},
    };
    int added = 0;
    for (const Move &move : moves) {
        // All moves share the same checks; the trace says which one failed.
        SCOPED_TRACE(move.name);
        // A line stored after the set was opened is seen only if the move
        // reads the lines again.
        const QString fresh = move.lands + QStringLiteral("-fresh%1").arg(++added);
        // Stored for the document the move will land on, before the move is made. The first is
        // 202612160002-fresh1, the next 202612160001-fresh2.
        addLine(move.lands, fresh);
        // An ASSERT inside one of these lambdas leaves only the lambda, so the checks below still
        // run and report where the cursor ended.
        move.run();
        EXPECT_EQ(headers.asString(QStringLiteral("MASTERBILLID")), move.lands);
        const QStringList shown = column(lines, QStringLiteral("CHK_ID"));
        EXPECT_TRUE(shown.contains(fresh)) << shown.join(u',').toStdString();
        // Cheque ids begin with their document's number, so a line kept from the header just left
        // would be caught here.
        for (const QString &cheque : shown)
            EXPECT_TRUE(cheque.startsWith(move.lands)) << cheque.toStdString();
    }
}

TEST_F(DocumentRecordSetsTest, MovingAwayDiscardsLocalLineChanges)
{
    addHeader(QStringLiteral("202612160001"));
    addHeader(QStringLiteral("202612160002"));
    addLine(QStringLiteral("202612160001"), QStringLiteral("901"));
    addLine(QStringLiteral("202612160001"), QStringLiteral("902"));
    auto sets = openSets();
    RecordSet &lines = sets->CDS_RedeemSub();
    lines.edit();
    lines.setValue(QStringLiteral("CHECKED"), QStringLiteral("F"));
    // Posts into the working copy only; the stored line keeps its T.
    lines.post();
    lines.last();
    // With the cursor on the last line, the deletion hits the line that was not edited, so both
    // kinds of change are pending at once.
    lines.deleteRecord();
    ASSERT_EQ(lines.recordCount(), 1);

    sets->CDS_RedeemMaster().next();
    // Back on the first header, whose lines have been fetched twice by now: once for the other
    // document and once for this one again.
    sets->CDS_RedeemMaster().prior();
    EXPECT_EQ(sorted(column(lines, QStringLiteral("CHK_ID"))), QStringList({"901", "902"}));
    // Two T values show that the edited line was read anew and the deleted one came back.
    EXPECT_EQ(column(lines, QStringLiteral("CHECKED")), QStringList({"T", "T"}));
    // Nothing may stay pending, or a later save could write changes the clerk can no longer see.
    EXPECT_FALSE(lines.hasChanges());
}

TEST_F(DocumentRecordSetsTest, LinesAreNumberedFromOneAndRenumberedOnReload)
{
    addHeader(QStringLiteral("202612160001"));
    addHeader(QStringLiteral("202612160002"));
    for (const char *cheque : {"901", "902", "903"})
        addLine(QStringLiteral("202612160001"), QString::fromLatin1(cheque));
    for (const char *cheque : {"911", "912"})
        addLine(QStringLiteral("202612160002"), QString::fromLatin1(cheque));
    auto sets = openSets();
    RecordSet &headers = sets->CDS_RedeemMaster();
    RecordSet &lines = sets->CDS_RedeemSub();

    // Loaded lines are numbered at once, without any action on the line set.
    EXPECT_EQ(lineNumbers(lines), oneTo(3));
    headers.next();
    EXPECT_EQ(lineNumbers(lines), oneTo(2));
    // Stored while the cursor stands on the other document, so it can only come in with the reload
    // that prior() causes.
    addLine(QStringLiteral("202612160001"), QStringLiteral("904"));
    headers.prior();
    EXPECT_EQ(lineNumbers(lines), oneTo(4));
    // Removes the second of four lines, leaving a gap in the middle that the numbering has to
    // close.
    lines.setRecordNumber(2);
    lines.deleteRecord();
    EXPECT_EQ(lineNumbers(lines), oneTo(3)) << "the numbers follow the lines' current order";
    ASSERT_TRUE(lines.locate(QStringLiteral("CHK_ID"), QStringLiteral("904")));
    // Compared with the record number and not a fixed figure, since the place of 904 among the
    // lines is not laid down.
    EXPECT_EQ(lines.value(QStringLiteral("RECID")), QVariant(qint64(lines.recordNumber())));
}

TEST_F(DocumentRecordSetsTest, ANewDocumentStartsWithNoLinesAndCancellingBringsBackTheCurrentOnes)
{
    addHeader(QStringLiteral("202612160001"));
    addLine(QStringLiteral("202612160001"), QStringLiteral("901"));
    addLine(QStringLiteral("202612160001"), QStringLiteral("902"));
    auto sets = openSets();
    RecordSet &headers = sets->CDS_RedeemMaster();
    RecordSet &lines = sets->CDS_RedeemSub();
    // As the window's new-record handler does: today's provisional number.
    headers.handlers().onNewRecord = [](RecordSet &header) {
        // Both values are set while insert() is under way, so the header already has a number of
        // its own when the lines are looked at.
        header.setValue(QStringLiteral("MASTERBILLID"), QStringLiteral("20261216xxxx"));
        header.setValue(QStringLiteral("BILL_DATE"), QStringLiteral("2026/12/16"));
    };
    // Makes sure there were lines to lose; otherwise the empty set below would prove nothing.
    ASSERT_EQ(lines.recordCount(), 2);

    headers.insert();
    EXPECT_EQ(headers.state(), data::RecordSetState::Insert);
    // Open and empty are separate claims: the new document needs a line set that lines can be
    // added to.
    EXPECT_TRUE(lines.isOpen());
    EXPECT_TRUE(lines.isEmpty());

    headers.cancel();
    // Cancelling returns the cursor to the header it stood on before insert().
    EXPECT_EQ(headers.asString(QStringLiteral("MASTERBILLID")), QStringLiteral("202612160001"));
    // The lines were gone from the set during the insert, so they have to be brought back along
    // with the header.
    EXPECT_EQ(sorted(column(lines, QStringLiteral("CHK_ID"))), QStringList({"901", "902"}));
}

TEST_F(DocumentRecordSetsTest, TablesWithColumnsOfTheSitesOwnInAnotherOrderReadAsDeclared)
{
    // As a suite's own database may have them: columns the module does not
    // know, and the known ones in another order.
    connection->execute(QStringLiteral("alter table REDEEM_SUB add SITE_NOTE varchar(30)"));
    // Moving a known column to the front shifts the others, so reading by position would put
    // values under the wrong names.
    connection->execute(QStringLiteral("alter table REDEEM_SUB alter CHECKED position 1"));
    connection->execute(QStringLiteral("alter table REDEEM_MASTER add SITE_FLAG integer"));
    connection->execute(QStringLiteral("alter table REDEEM_MASTER alter TOTAL_AMOUNT position 1"));
    addHeader(QStringLiteral("202612160001"), 250);
    addLine(QStringLiteral("202612160001"), QStringLiteral("901"), QStringLiteral("甲商"), 100);
    addLine(QStringLiteral("202612160001"), QStringLiteral("902"), QStringLiteral("乙商"), 150);
    connection->execute(QStringLiteral("update REDEEM_SUB set SITE_NOTE = 'x', CHECKED = 'F' where CHK_ID = '902'"));
    connection->execute(QStringLiteral("update REDEEM_MASTER set SITE_FLAG = 7"));
    auto sets = openSets();
    RecordSet &headers = sets->CDS_RedeemMaster();
    RecordSet &lines = sets->CDS_RedeemSub();

    // The fifteen declared fields and no more, although the table now has a sixteenth column.
    EXPECT_EQ(headers.fields().size(), 15);
    EXPECT_EQ(headers.asString(QStringLiteral("MASTERBILLID")), QStringLiteral("202612160001"));
    EXPECT_EQ(headers.asFloat(QStringLiteral("TOTAL_AMOUNT")), 250);
    // fieldIndex gives -1 for a name the set does not have, so the site's column was left out and
    // not just hidden.
    EXPECT_EQ(headers.fieldIndex(QStringLiteral("SITE_FLAG")), -1);
    ASSERT_EQ(lines.recordCount(), 2);
    // Thirteen stored fields plus RECID, which is worked out in the set and has no column in the
    // table.
    EXPECT_EQ(lines.fields().size(), 14);
    ASSERT_TRUE(lines.locate(QStringLiteral("CHK_ID"), QStringLiteral("902")));
    EXPECT_EQ(lines.asString(QStringLiteral("PROVIDER_NAME")), QStringLiteral("乙商"));
    EXPECT_EQ(lines.asFloat(QStringLiteral("AMOUNT")), 150);
    EXPECT_EQ(lines.asString(QStringLiteral("CHECKED")), QStringLiteral("F"));
    // The calculated number has to survive the changed column order too.
    EXPECT_EQ(lines.value(QStringLiteral("RECID")), QVariant(qint64(lines.recordNumber())));
    EXPECT_EQ(lines.fieldIndex(QStringLiteral("SITE_NOTE")), -1);
}

// name, kind (T/F/I) and width, label, and "calc", "req" or "hidden" marks.
QStringList describe(const QList<data::FieldDef> &fields)
{
    QStringList described;
    for (const data::FieldDef &field : fields) {
        // Anything that is neither Text nor Float is shown as I.
        const char kind = field.kind == data::FieldKind::Text    ? 'T'
                          : field.kind == data::FieldKind::Float ? 'F'
                                                                 : 'I';
        QString text = QStringLiteral("%1 %2").arg(field.name, QChar(kind));
        // Only stored text carries a width; for numbers and calculated fields it is left out.
        if (field.kind == data::FieldKind::Text && !field.calculated)
            text += QString::number(field.size);
        // A field without a label adds nothing, not even a blank, as in "MAIN_ACCNO T20".
        if (!field.label.isEmpty())
            text += u' ' + field.label;
        if (field.calculated)
            text += QStringLiteral(" calc");
        if (field.required)
            text += QStringLiteral(" req");
        if (!field.visible)
            text += QStringLiteral(" hidden");
        described << text;
    }
    return described;
}

TEST_F(DocumentRecordSetsTest, FieldsAreTheDeclaredOnesInOrder)
{
    // The tables are empty here; the definitions do not depend on there being rows.
    auto sets = openSets();
    EXPECT_EQ(describe(sets->CDS_RedeemMaster().fields()),
              QStringList({"MASTERBILLID T20 兌現單號 req", "BILL_DATE T10 兌現日期", "ACNT_ID T20 兌現帳戶",
                           "ACNT_NO T20 兌現帳號", "BANK_NAME T50 銀行名稱", "EMPLOYEE_ID T10 製單",
                           "AGREE T10 覆核", "TOTAL_COUNT F 兌現張數", "TOTAL_AMOUNT F 票面金額",
                           "TOTAL_CURRAMT F 本幣金額", "NOTE T200 備註", "CHG_DATE T10 異動日期",
                           "CHG_USER T10 異動人員", "DEP_NO T10 會計部門", "MAIN_ACCNO T20"}));
    EXPECT_EQ(
        describe(sets->CDS_RedeemSub().fields()),
        QStringList({"MASTERBILLID T20 單號 req", "CHK_ID T20 票據編號", "PROVIDER_ID T10 廠商代號",
                     "PROVIDER_NAME T50 廠商名稱", "EXPDATE T10 到期日期", "ADVDATE T10 預兌日期",
                     "AMOUNT F 票面金額", "MONEY_ID T10 幣別", "RATE F 匯率", "CURRAMT F 本幣金額",
                     "REMARK T10 備忘錄", "KEYINTIME T20 登錄時間", "RECID I 序 calc", "CHECKED T5 兌現"}));
    // This set is still closed at this point, so its definitions have to be in place before the
    // first opening. Its fields carry no labels.
    EXPECT_EQ(describe(sets->CDS_BankAccount().fields()),
              QStringList({"ACNT_ID T20 req", "BANK_ID T10", "BANK_NAME T50", "ACNT_NO T20", "ACCU_CLASS T20",
                           "CON_PHONE T20", "CON_PEOPLE T20", "BILL_RPT T100", "INI_DATE T10", "TRNDATE T10",
                           "MONEY_CLASS T5", "BEFORE_AMT F", "SAFE_AMT F", "NOW_AMT F", "BANKSUB T20",
                           "BROWSUB T20", "NOTE T200"}));
    EXPECT_EQ(
        describe(sets->CDS_AccDep().fields()),
        QStringList({"DEP_NO T10 部門代號 req", "DEP_NAME T20 部門名稱", "DEP_ENAME T50 英文名稱 hidden"}));
}

TEST_F(DocumentRecordSetsTest, LookUpsShowTheirColumnsAsWideAsTheirTexts)
{
    auto sets = openSets();
    // Points into the sets held by `sets` above, which lives until the test ends.
    struct Case {
        RecordSet *set;
        QList<int> widths;
    };
    // Text columns are as wide as their declared size, such as 20 for ACNT_ID and 200 for NOTE;
    // the three amounts of the bank accounts get 10. The hidden DEP_ENAME counts as well, with 50.
    const Case cases[] = {
        {&sets->CDS_BankAccount(), {20, 10, 50, 20, 20, 20, 20, 100, 10, 10, 5, 10, 10, 10, 20, 20, 200}},
        {&sets->CDS_AccDep(), {10, 20, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set->name().toStdString());
        QList<int> widths;
        for (const data::FieldDef &field : c.set->fields())
            widths << field.displayWidth;
        // Compared as a whole list, so a field added, dropped or moved also fails here.
        EXPECT_EQ(widths, c.widths);
    }
}

} // namespace
} // namespace redeem::cashing
