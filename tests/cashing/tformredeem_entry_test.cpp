// A clerk enters a cashing document in the real window: the new document's
// defaults, the account's notes listed, ticks by click and Space with the
// totals following, the date box, the header display, and what a screen
// reader reads of the grid.

#include "dialogs/tformgetdate.h"
#include "redeem_window_fixture.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace redeem::cashing {
namespace {

// Opens the real cashing window over a small set of rows, drives it with clicks and keys, and
// reads the outcome from its controls or from the master record set. SetUp stores two departments,
// one account and three notes, and a test that needs more rows adds them before it calls
// shownWindow(). Controls are found by object name and grid cells by column title. Input is
// followed by settle() before anything is checked, so that queued work such as a focus change or a
// reload is done by then.
class RedeemEntry : public TFormRedeemTest {
  protected:
    void SetUp() override
    {
        TFormRedeemTest::SetUp();
        execute(QStringLiteral("insert into ACC_DEPART (DEP_NO, DEP_NAME) values ('D01', '財務部')"));
        execute(QStringLiteral("insert into ACC_DEPART (DEP_NO, DEP_NAME) values ('D02', '業務部')"));
        execute(QStringLiteral(
            "insert into BANK_ACCOUNT (ACNT_ID, BANK_NAME, NOW_AMT) values ('A1', '台灣銀行', 1e9)"));
        // The due dates are built from the current day because a new document is dated today: note
        // 11 falls exactly on that limit and note 13 one day past it, whenever the tests run.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
        addNote(11, "A1", 1200.5, 1200.5, today);
        // The face amount and the local amount differ on purpose. With 300 against 9000, a total
        // that summed the wrong column would show at once, which note 11 with its two equal
        // amounts could not reveal.
        addNote(12, "A1", 300, 9000, QStringLiteral("2001/01/01"));
        addNote(13, "A1", 1, 1, QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy/MM/dd")));
    }

    // Stores one unpaid note. RATE is fixed at 1 while both amounts are passed in, so the local
    // amount is independent data and not amount times rate. The account number 001-22 is the same
    // for every note, and tests expect it again in DBEdit3.
    void addNote(int id, const char *account, double amount, double localAmount,
                 const QString &expected) const
    {
        execute(
            QStringLiteral("insert into CHKPAY (ID, ACNT_ID, ACNT_NO, BANK_NAME, PROVIDER_NAME, ADVDATE, "
                           "AMOUNT, RATE, CURRAMT, CHK_TYPE) values (:id, :account, '001-22', '台灣銀行', "
                           "'廠商', :expected, :amount, 1, :local, '0')"),
            {{"id", id},
             {"account", QString::fromLatin1(account)},
             {"expected", expected},
             {"amount", amount},
             {"local", localAmount}});
    }

    // Finds a child by object name and type; a wrong name or an unrelated type both give null. The
    // check is EXPECT because ASSERT cannot be used in a function that returns a value, so a miss
    // is recorded here and null still goes back to the caller.
    template <typename Widget> static Widget *control(TFormRedeem &window, const char *name)
    {
        auto *found = window.findChild<Widget *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static QString text(TFormRedeem &window, const char *edit)
    {
        return control<QLineEdit>(window, edit)->text();
    }

    // The number of ticked lines, the sum of their face amounts and the sum of their local
    // amounts, in that order and as the text on screen, so 1200.5 is compared as "1200.5".
    static QStringList totals(TFormRedeem &window)
    {
        return {text(window, "DBEdit6"), text(window, "DBEdit7"), text(window, "DBEdit8")};
    }

    // The line grid's cell of `field` in `row`, by the column title.
    static QModelIndex cell(TFormRedeem &window, int row, const QString &title)
    {
        // Searching by title keeps the tests independent of column positions. A missing title is
        // recorded as a failure and gives an invalid index, whose data() is empty.
        QAbstractItemModel *model = control<QTableView>(window, "bsSkinDBGrid1")->model();
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->headerData(column, Qt::Horizontal).toString() == title)
                return model->index(row, column);
        ADD_FAILURE() << "no column " << title.toStdString();
        return {};
    }

    // visualRect() is in viewport coordinates, so the click has to go to the viewport; sent to the
    // grid itself it would be off by the headers.
    static void clickCell(TFormRedeem &window, const QModelIndex &index)
    {
        auto *grid = control<QTableView>(window, "bsSkinDBGrid1");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        settle();
    }

    // Settles once after the last press, not between presses.
    static void keys(QWidget *target, Qt::Key key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(target, key);
        settle();
    }

    // The record set behind the header. Setting a field here has the effect of an entry in the
    // bound control but moves no focus, which suits tests that are not about typing.
    static data::RecordSet &master(TFormRedeem &window) { return window.recordSets().CDS_RedeemMaster(); }
};

// Runs the whole entry without the mouse, each step starting from the focus the previous one left.
// The focus is therefore asserted before typing goes on: a wrong tab order would send the keys to
// another control.
TEST_F(RedeemEntry, NewDocumentByKeyboardListsTheNotesAndTicksFollowTheTotals)
{
    auto window = shownWindow();
    QWidget *dateBox = control<QLineEdit>(*window, "MaskEdit1");
    dateBox->setFocus();
    keys(dateBox, Qt::Key_F5);

    const QDate today = QDate::currentDate();
    EXPECT_EQ(text(*window, "MaskEdit1"), today.toString(QStringLiteral("yyyy/MM/dd")));
    // The number of an unsaved document is its date followed by xxxx: on 5 January 2026 it reads
    // 20260105xxxx.
    EXPECT_EQ(text(*window, "DBEdit1"), today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("xxxx"));
    EXPECT_EQ(text(*window, "DBEdit2"), QStringLiteral("U001"));
    // This is the name of D01, so a new document already carries a department.
    EXPECT_EQ(text(*window, "Edit1"), QStringLiteral("財務部"));
    EXPECT_EQ(text(*window, "ED_SourceID"), QString());

    // Enter moves on from the date box to the account box; the code typed
    // there is one the list holds, so Tab assigns it.
    keys(QApplication::focusWidget(), Qt::Key_Return);
    auto *account = control<QComboBox>(*window, "wwDBLookupCombo1");
    ASSERT_EQ(QApplication::focusWidget(), account);
    QTest::keyClicks(account, QStringLiteral("A1"));
    keys(account, Qt::Key_Tab);

    EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    auto *grid = control<QTableView>(*window, "bsSkinDBGrid1");
    // Of the three notes, 11 is due today and 12 long past, so both are listed. This is an ASSERT
    // because rows 0 and 1 are read next.
    ASSERT_EQ(grid->model()->rowCount(), 2) << "the note expected tomorrow waits";
    EXPECT_EQ(cell(*window, 0, QStringLiteral("票據編號")).data().toString(), QStringLiteral("11"));
    EXPECT_EQ(cell(*window, 1, QStringLiteral("序")).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(text(*window, "DBEdit3"), QStringLiteral("001-22"));
    EXPECT_EQ(text(*window, "DBEdit5"), QStringLiteral("台灣銀行"));
    EXPECT_EQ(totals(*window), QStringList({"0", "0", "0"}));

    // Tab reaches the grid past the department boxes; Right moves to the
    // tick column, Space ticks, Down and Space tick the second line.
    keys(QApplication::focusWidget(), Qt::Key_Tab, 2);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    // The cursor is put on the first column of row 0 so that a single Right lands in the tick
    // column.
    grid->setCurrentIndex(cell(*window, 0, QStringLiteral("序")));
    keys(grid, Qt::Key_Right);
    keys(grid, Qt::Key_Space);
    EXPECT_EQ(totals(*window), QStringList({"1", "1200.5", "1200.5"}));
    keys(grid, Qt::Key_Down);
    keys(grid, Qt::Key_Space);
    // Both notes are ticked now: 1200.5 + 300 = 1500.5 face value and 1200.5 + 9000 = 10200.5
    // local.
    EXPECT_EQ(totals(*window), QStringList({"2", "1500.5", "10200.5"}));
    // Space toggles, so a second press on the same line takes note 12 out of all three totals
    // again.
    keys(grid, Qt::Key_Space);
    EXPECT_EQ(totals(*window), QStringList({"1", "1200.5", "1200.5"}));

    // Enter in the grid moves its cell cursor on as Tab does.
    const int column = grid->currentIndex().column();
    keys(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column(), column + 1);
    keys(grid, Qt::Key_Space);
    EXPECT_EQ(totals(*window), QStringList({"1", "1200.5", "1200.5"}))
        << "Space ticks in the tick column only";
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
}

TEST_F(RedeemEntry, ClicksTickOnlyInTheTickColumn)
{
    auto window = shownWindow();
    QTest::keyClick(window.get(), Qt::Key_F5);
    // Choosing the account is what fills the grid, here through the record set and without the
    // combo box.
    master(*window).setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    settle();

    clickCell(*window, cell(*window, 1, QStringLiteral("兌現")));
    EXPECT_EQ(totals(*window), QStringList({"1", "300", "9000"}));
    // Both clicks land on row 0, which is unticked. Had either ticked it, the count would be 2;
    // had both, they would cancel out.
    clickCell(*window, cell(*window, 0, QStringLiteral("廠商名稱")));
    clickCell(*window, cell(*window, 0, QStringLiteral("票面金額")));
    EXPECT_EQ(totals(*window), QStringList({"1", "300", "9000"}));
    clickCell(*window, cell(*window, 1, QStringLiteral("兌現")));
    EXPECT_EQ(totals(*window), QStringList({"0", "0", "0"}));
}

TEST_F(RedeemEntry, CtrlDeleteRemovesALineAfterConfirmationAndLeavesTheTotals)
{
    auto window = shownWindow();
    QTest::keyClick(window.get(), Qt::Key_F5);
    master(*window).setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    settle();
    clickCell(*window, cell(*window, 1, QStringLiteral("兌現")));
    auto *grid = control<QTableView>(*window, "bsSkinDBGrid1");
    ASSERT_EQ(grid->model()->rowCount(), 2);

    // One answer is queued, for the first question. The second question finds none left and is
    // taken as agreed, which the row count below shows.
    boxes.answers = {ui::ResultNo};
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    settle();
    EXPECT_EQ(grid->model()->rowCount(), 2) << "No keeps the line";

    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    settle();
    EXPECT_EQ(boxes.questions, QStringList({"Delete record?", "Delete record?"}));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // The click had made row 1 the current line, so note 12 is the one removed and note 11
    // remains.
    EXPECT_EQ(cell(*window, 0, QStringLiteral("票據編號")).data().toString(), QStringLiteral("11"));
    EXPECT_EQ(totals(*window), QStringList({"1", "300", "9000"})) << "the totals wait for the next tick";
    // The next tick sums the remaining lines afresh. Adding note 11 to the totals on show would
    // give 2, 1500.5 and 10200.5; the expected 1 and 1200.5 prove that the deleted line no longer
    // counts.
    clickCell(*window, cell(*window, 0, QStringLiteral("兌現")));
    EXPECT_EQ(totals(*window), QStringList({"1", "1200.5", "1200.5"}));
}

TEST_F(RedeemEntry, TheTickCellShowsItsPicturesAndTellsScreenReadersItsState)
{
    // Distinct pictures, the ticked one smaller than the cell.
    test::writePicture(hostDirectory, QStringLiteral("Bitmap1.bmp"), QSize(10, 8), Qt::red);
    test::writePicture(hostDirectory, QStringLiteral("Bitmap2.bmp"), QSize(10, 8), Qt::blue);
    test::writePicture(hostDirectory, QStringLiteral("Bitmap3.bmp"), QSize(4, 4), Qt::yellow);
    auto window = shownWindow();
    QTest::keyClick(window.get(), Qt::Key_F5);
    master(*window).setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    settle();
    clickCell(*window, cell(*window, 0, QStringLiteral("兌現")));

    auto *grid = control<QTableView>(*window, "bsSkinDBGrid1");
    // Grabbing the viewport gives an image in the same coordinates as visualRect(), so cell
    // positions can be used as pixel positions.
    const QImage shown = grid->viewport()->grab().toImage();
    for (const auto &[row, colour] : {std::pair{0, QColor(Qt::red)}, std::pair{1, QColor(Qt::blue)}}) {
        const QRect rect = grid->visualRect(cell(*window, row, QStringLiteral("兌現")));
        // The centre pixel tells the state: red on the ticked row 0, blue on the unticked row 1.
        // The pixel just inside the corner lies beside that picture and shows the yellow one in
        // both states.
        EXPECT_EQ(shown.pixelColor(rect.center()), colour) << "row " << row;
        EXPECT_EQ(shown.pixelColor(rect.topLeft() + QPoint(1, 1)), QColor(Qt::yellow)) << "row " << row;
    }

    EXPECT_EQ(cell(*window, 0, QStringLiteral("兌現")).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("已勾選"));
    EXPECT_EQ(cell(*window, 1, QStringLiteral("兌現")).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("未勾選"));
    EXPECT_EQ(cell(*window, 0, QStringLiteral("兌現")).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // A screen reader reads the visible columns in their visible order.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    QStringList titles;
    for (int column = 0; column < table->tableInterface()->columnCount(); ++column)
        titles << table->tableInterface()->columnDescription(column);
    EXPECT_EQ(titles, QStringList({"序", "兌現", "票據編號", "廠商名稱", "到期日期", "預兌日期", "票面金額",
                                   "本幣金額", "備忘錄"}));
}

TEST_F(RedeemEntry, ChequesAnotherDocumentHoldsStandOutAndAllLinesTickAtOnce)
{
    // A ticked line of another document refers to note 12. The note is still listed, as row 1, but
    // marked as held.
    execute(QStringLiteral(
        "insert into REDEEM_SUB (MASTERBILLID, CHK_ID, CHECKED) values ('202601050001', '12', 'T')"));
    auto window = shownWindow();
    QTest::keyClick(window.get(), Qt::Key_F5);
    master(*window).setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    settle();

    // The held cheque's row in its own colour, its tick cell naming the
    // document to the eye and to a screen reader.
    auto *grid = control<QTableView>(*window, "bsSkinDBGrid1");
    const QImage shown = grid->viewport()->grab().toImage();
    // Two pixels in from the corner, to sample the row's background and not its text.
    const QPoint corner(2, 2);
    EXPECT_EQ(
        shown.pixelColor(grid->visualRect(cell(*window, 1, QStringLiteral("票據編號"))).topLeft() + corner),
        QColor(0xFF, 0xD8, 0xA8));
    EXPECT_NE(
        shown.pixelColor(grid->visualRect(cell(*window, 0, QStringLiteral("票據編號"))).topLeft() + corner),
        QColor(0xFF, 0xD8, 0xA8));
    const QModelIndex heldTick = cell(*window, 1, QStringLiteral("兌現"));
    EXPECT_EQ(heldTick.data(Qt::ToolTipRole).toString(), QStringLiteral("已於兌現單 202601050001 兌現"));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    QAccessibleInterface *tickCell = table->tableInterface()->cellAt(1, heldTick.column());
    ASSERT_NE(tickCell, nullptr);
    EXPECT_EQ(tickCell->text(QAccessible::Description), QStringLiteral("已於兌現單 202601050001 兌現"));
    // Note 11 is held by no document, so its tick cell must offer no tooltip.
    EXPECT_TRUE(cell(*window, 0, QStringLiteral("兌現")).data(Qt::ToolTipRole).toString().isEmpty());

    // The grid's context menu offers both batch ticks, by name.
    QStringList offered;
    // With the ActionsContextMenu policy Qt builds the menu from the widget's own actions, so
    // reading actions() reads the menu. Order matters as well, since the test later triggers the
    // first action as the menu entry for ticking all lines.
    for (const QAction *action : grid->actions())
        offered << action->text() + u' ' + action->shortcut().toString();
    EXPECT_EQ(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(offered, QStringList({"全部勾選 Ctrl+A", "全部取消勾選 Ctrl+Shift+A", "依對帳單勾選… Ctrl+B"}));

    grid->setFocus();
    // Two lines are listed but only note 11 may be ticked, so the totals are 1 and 1200.5 and not
    // those of both notes.
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    settle();
    EXPECT_EQ(totals(*window), QStringList({"1", "1200.5", "1200.5"})) << "the held cheque stays unticked";
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_EQ(totals(*window), QStringList({"0", "0", "0"}));
    grid->actions().first()->trigger();
    settle();
    EXPECT_EQ(totals(*window), QStringList({"1", "1200.5", "1200.5"}));
}

TEST_F(RedeemEntry, AScreenReaderReadsTheHeaderAndTheTotalsByTheirLabels)
{
    auto window = shownWindow();
    QTest::keyClick(window.get(), Qt::Key_F5);
    master(*window).setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    settle();
    clickCell(*window, cell(*window, 0, QStringLiteral("兌現")));

    // Each entry holds the object name of a control, the label text expected as its accessible
    // name, and the value to be read out. The totals are those of note 11, ticked just above.
    const struct {
        const char *control;
        const char *name;
        QString value;
    } cases[] = {
        {"MaskEdit1", "兌現日期", QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))},
        {"DBEdit1", "兌現單號",
         QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("xxxx")},
        {"DBEdit2", "製 單", QStringLiteral("U001")},
        {"DBEdit3", "兌現帳號", QStringLiteral("001-22")},
        {"DBEdit5", "銀行名稱", QStringLiteral("台灣銀行")},
        {"DBEdit6", "張數合計", QStringLiteral("1")},
        {"DBEdit7", "票面合計", QStringLiteral("1200.5")},
        {"DBEdit8", "金額合計", QStringLiteral("1200.5")},
    };
    for (const auto &c : cases) {
        QAccessibleInterface *read =
            QAccessible::queryAccessibleInterface(control<QWidget>(*window, c.control));
        ASSERT_NE(read, nullptr) << c.control;
        EXPECT_EQ(read->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.control;
        EXPECT_EQ(read->text(QAccessible::Value), c.value) << c.control;
    }
    QAccessibleInterface *account =
        QAccessible::queryAccessibleInterface(control<QWidget>(*window, "wwDBLookupCombo1"));
    ASSERT_NE(account, nullptr);
    // On Linux a combo box's name is its text; the label reaches a screen
    // reader as the combo's "labelled by" relation.
    QStringList labels;
    for (const auto &[label, relation] : account->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    EXPECT_EQ(labels, QStringList({"兌現帳戶"}));
}

TEST_F(RedeemEntry, TheDateBoxTakesDatesOnlyWhileTheDocumentIsEdited)
{
    execute(QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE) values "
                           "('202612010001', '2026/12/01')"));
    auto window = shownWindow();
    auto *dateBox = control<QLineEdit>(*window, "MaskEdit1");
    auto *remark = control<QWidget>(*window, "DBMemo1");
    QTest::keyClick(window.get(), Qt::Key_F5);
    settle();

    // One attempt to type a date and leave the box. A null warning means that the date is
    // accepted, and only then is stored looked at.
    struct Case {
        const char *typed;
        const char *warning; // none when the date is taken
        const char *stored;
    };
    // The cases share one document and run in order. 30 February and month 13 fit the mask but are
    // no dates. Blanks are accepted in place of leading zeros and are stored as typed, so "2024 5
    // 7" becomes 2024/ 5/ 7.
    const Case cases[] = {
        {"20240230", "日期格式錯誤..!", nullptr},
        {"2024 5 7", nullptr, "2024/ 5/ 7"},
        {"20241301", "日期格式錯誤..!", nullptr},
        {"20250101", nullptr, "2025/01/01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.warnings.clear();
        // A refused date must leave the record as it was: the first case keeps today's date, the
        // third keeps the 2024/ 5/ 7 stored by the second.
        const QString before = master(*window).asString(QStringLiteral("BILL_DATE"));
        dateBox->setFocus();
        dateBox->selectAll();
        QTest::keyClicks(dateBox, QString::fromLatin1(c.typed));
        // Moving the focus away is what makes the box check its text; typing alone stores nothing
        // yet.
        remark->setFocus(Qt::TabFocusReason);
        settle();
        if (c.warning) {
            EXPECT_EQ(boxes.warnings, QStringList({QString::fromUtf8(c.warning)}));
            EXPECT_EQ(QApplication::focusWidget(), dateBox) << "the focus goes back to the date box";
            EXPECT_EQ(master(*window).asString(QStringLiteral("BILL_DATE")), before);
        } else {
            EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
            EXPECT_EQ(master(*window).asString(QStringLiteral("BILL_DATE")), QString::fromLatin1(c.stored));
        }
    }

    // A year with an unfilled place is the masked edit's own refusal.
    dateBox->setFocus();
    dateBox->selectAll();
    // Two digits leave half of the year unfilled. The refusal arrives among the errors, not the
    // warnings, and since the errors were not cleared in this test, the count of 1 also shows that
    // none of the dates above raised one.
    QTest::keyClicks(dateBox, QStringLiteral("20"));
    remark->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_EQ(boxes.errors.first(),
              QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
    EXPECT_EQ(QApplication::focusWidget(), dateBox);

    // While the document is only browsed, leaving the box warns and keeps
    // the focus there; the document is not changed.
    QTest::keyClick(window.get(), Qt::Key_F9);
    settle();
    boxes.warnings.clear();
    // Nothing is typed here: entering and leaving is enough to bring the warning.
    dateBox->setFocus();
    remark->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(boxes.warnings, QStringList({QStringLiteral("請先進入修改狀態..!")}));
    EXPECT_EQ(QApplication::focusWidget(), dateBox);
    EXPECT_EQ(master(*window).state(), data::RecordSetState::Browse);
}

TEST_F(RedeemEntry, TheDateButtonPicksTheCashingDateWhileTheDocumentIsEdited)
{
    execute(QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE) values "
                           "('202612010001', '2026/12/01')"));
    auto window = shownWindow();
    auto *button = control<QToolButton>(*window, "SpeedButton3");
    // Counts the pickers that were really up, so a click that opens none cannot pass for one that
    // was answered.
    int pickersShown = 0;
    // Answers the picker once it is up: Enter accepts the day it frames,
    // Escape closes it without a date.
    auto answerWith = [&pickersShown](Qt::Key key) {
        // The answer is queued before the click, to be delivered by the event loop that runs once
        // the picker is open. The key is captured by value because answerWith has returned by
        // then; the counter belongs to the test and outlives the timer.
        QTimer::singleShot(0, [&pickersShown, key] {
            dialogs::TFormGetDate *picker = dialogs::TFormGetDate::Instance();
            // A failed ASSERT leaves only this lambda. The counter then stays behind, and the
            // count checked after the click fails too.
            ASSERT_NE(picker, nullptr);
            ++pickersShown;
            QTest::keyClick(picker->focusWidget() ? picker->focusWidget() : picker, key);
        });
    };

    // A picker that opened would be closed and counted, not left waiting.
    QTimer::singleShot(0, [&pickersShown] {
        // Having an instance is not enough, as it may exist without being on screen; only a
        // visible picker counts.
        if (dialogs::TFormGetDate *picker = dialogs::TFormGetDate::Instance(); picker && picker->isVisible()) {
            ++pickersShown;
            picker->close();
        }
    });
    button->click();
    settle();
    EXPECT_EQ(pickersShown, 0) << "a browsed document opens no picker";

    QTest::keyClick(window.get(), Qt::Key_F5);
    settle();
    answerWith(Qt::Key_Escape);
    button->click();
    settle();
    EXPECT_EQ(pickersShown, 1);
    // Closed with Escape, the picker leaves the new document's default date, today, untouched.
    EXPECT_EQ(master(*window).asString(QStringLiteral("BILL_DATE")),
              QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));

    answerWith(Qt::Key_Return);
    button->click();
    settle();
    EXPECT_EQ(pickersShown, 2);
    // Enter with no other day chosen gives 2005/02/26 although the document held today's date, so
    // the picker does not start from the document's date.
    EXPECT_EQ(master(*window).asString(QStringLiteral("BILL_DATE")), QStringLiteral("2005/02/26"));
    EXPECT_EQ(text(*window, "MaskEdit1"), QStringLiteral("2005/02/26"));
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
}

TEST_F(RedeemEntry, TheHeaderShowsTheDepartmentNameAndTheDocumentsVoucher)
{
    // The first document has a known department and the second a code that matches none, so that
    // stepping from one to the other shows whether old names are cleared.
    execute(QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE, DEP_NO) values "
                           "('202612010001', '2026/12/01', 'D02')"));
    execute(QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE, DEP_NO) values "
                           "('202612020001', '2026/12/02', 'NONE')"));
    // The voucher points back to its document through SOURCE_ID. Only the first document has one.
    execute(QStringLiteral("insert into ACC_MAIN (MASTERBILLID, SOURCE_ID, SOURCE_FLAG, REMARK) values "
                           "('V26120001', '202612010001', 'S', '支付票據兌現')"));
    auto window = shownWindow();
    EXPECT_EQ(text(*window, "MaskEdit1"), QStringLiteral("2026/12/01"));
    EXPECT_EQ(text(*window, "Edit1"), QStringLiteral("業務部"));
    EXPECT_EQ(text(*window, "ED_SourceID"), QStringLiteral("V26120001"));
    EXPECT_EQ(text(*window, "ED_SourceMark"), QStringLiteral("支付票據兌現"));

    control<QToolButton>(*window, "dbSBtnNext")->click();
    settle();
    EXPECT_EQ(text(*window, "MaskEdit1"), QStringLiteral("2026/12/02"));
    // Both fields were filled for the first document, so they must be emptied here and not left
    // showing its department and voucher.
    EXPECT_EQ(text(*window, "Edit1"), QString()) << "no department matches";
    EXPECT_EQ(text(*window, "ED_SourceID"), QString());

    // Picking a department shows its name at once.
    control<QToolButton>(*window, "dbSBtnEdit")->click();
    master(*window).setValue(QStringLiteral("DEP_NO"), QStringLiteral("D01"));
    settle();
    // The name follows the field at once, before the edit is saved or the record changed.
    EXPECT_EQ(text(*window, "Edit1"), QStringLiteral("財務部"));
}

TEST_F(RedeemEntry, AnAccountChosenAfterADateTypedWithBlanksListsTheNotesUpToThatDay)
{
    // One note is due on the day typed below and one on the day after, which pins the limit down:
    // that day is included, the next is not.
    addNote(14, "A1", 7, 7, QStringLiteral("2026/12/07"));
    addNote(15, "A1", 8, 8, QStringLiteral("2026/12/08"));
    auto window = shownWindow();
    QTest::keyClick(window.get(), Qt::Key_F5);
    settle();
    auto *dateBox = control<QLineEdit>(*window, "MaskEdit1");
    dateBox->setFocus();
    dateBox->selectAll();
    // The blank takes the place of the day's leading zero. As text, "2026/12/ 7" sorts before
    // "2026/12/07", because a space comes before 0, so a plain string comparison would leave out
    // note 14, due that very day.
    QTest::keyClicks(dateBox, QStringLiteral("202612 7"));
    control<QWidget>(*window, "DBMemo1")->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_EQ(master(*window).asString(QStringLiteral("BILL_DATE")), QStringLiteral("2026/12/ 7"));
    // The date has to be stored before this line, since choosing the account lists the notes by
    // the date the document holds at that moment.
    master(*window).setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    settle();
    QStringList notes;
    for (int row = 0; row < control<QTableView>(*window, "bsSkinDBGrid1")->model()->rowCount(); ++row)
        notes << cell(*window, row, QStringLiteral("票據編號")).data().toString();
    QStringList due = {"12", "14"};
    if (QDate::currentDate() <= QDate(2026, 12, 7))
        due.prepend(QStringLiteral("11")); // the note due today
    EXPECT_EQ(notes, due) << "due on the 7th, not the 8th";
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
}

TEST_F(RedeemEntry, EscapeInTheDateBoxRestoresTheTextShownOnEntryBlanksIncluded)
{
    execute(QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE) values "
                           "('202405070001', '2024/ 5/ 7')"));
    auto window = shownWindow();
    auto *dateBox = control<QLineEdit>(*window, "MaskEdit1");
    QTest::keyClick(window.get(), Qt::Key_F7);
    settle();
    // refused tells whether the test first tries to leave the box, so that Escape is pressed after
    // the mask's error and not straight after typing.
    struct Case {
        const char *name;
        const char *typed;
        bool refused; // "Invalid input value" before Escape
    };
    const Case cases[] = {
        {"a whole date typed over", "20250101", false},
        {"a year refused by the mask", "20", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.errors.clear();
        // The date box is entered from ED_SourceMark, and that is where the focus has to be after
        // Escape.
        control<QWidget>(*window, "ED_SourceMark")->setFocus(Qt::TabFocusReason);
        dateBox->setFocus(Qt::TabFocusReason);
        settle();
        dateBox->selectAll();
        QTest::keyClicks(dateBox, QString::fromLatin1(c.typed));
        if (c.refused) {
            // This attempt to leave is turned back. It goes to a different control on purpose:
            // Escape must still end in ED_SourceMark, not in the combo box that was refused.
            control<QWidget>(*window, "wwDBLookupCombo1")->setFocus(Qt::TabFocusReason);
            settle();
            ASSERT_EQ(boxes.errors.size(), 1);
            ASSERT_EQ(QApplication::focusWidget(), dateBox);
        }
        QTest::keyClick(dateBox, Qt::Key_Escape);
        settle();
        // displayText() is used because text() drops the blanks of a masked edit. The stored
        // spaces appear as underscores.
        EXPECT_EQ(dateBox->displayText(), QStringLiteral("2024/_5/_7"));
        EXPECT_EQ(master(*window).asString(QStringLiteral("BILL_DATE")), QStringLiteral("2024/ 5/ 7"))
            << "the restored text is stored as it was";
        EXPECT_EQ(QApplication::focusWidget(), control<QWidget>(*window, "ED_SourceMark"));
    }

    // While browsing, leaving the box still says to start editing first.
    QTest::keyClick(window.get(), Qt::Key_F9);
    settle();
    boxes.warnings.clear();
    dateBox->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dateBox, Qt::Key_Escape);
    settle();
    EXPECT_EQ(boxes.warnings, QStringList({QStringLiteral("請先進入修改狀態..!")}));
    // Escape does not get round the rule for browsed documents: the box warns and keeps the focus,
    // just as when it is left by Tab.
    EXPECT_EQ(QApplication::focusWidget(), dateBox);
}

TEST_F(RedeemEntry, TheGridKeepsItsColumnWhenItsLinesAreLoadedAgain)
{
    execute(QStringLiteral("insert into BANK_ACCOUNT (ACNT_ID, BANK_NAME, NOW_AMT) values ('A2', '土銀', 1e9)"));
    addNote(21, "A2", 5, 5, QStringLiteral("2001/01/01"));
    auto window = shownWindow();
    QTest::keyClick(window.get(), Qt::Key_F5);
    master(*window).setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    settle();
    auto *grid = control<QTableView>(*window, "bsSkinDBGrid1");
    grid->setFocus();
    // Taken once, before any reload, as the column each case is compared with.
    const int tickColumn = cell(*window, 0, QStringLiteral("兌現")).column();
    grid->setCurrentIndex(cell(*window, 1, QStringLiteral("兌現")));

    // Each case builds on the state left by the one before. Tick all sets both lines, and Space
    // then clears note 12, leaving 1200.5. Untick all clears both, and Space sets note 12 again:
    // 300 and 9000. Account A2 lists only note 21, which Space ticks: 5 and 5.
    const struct {
        const char *name;
        std::function<void()> reload;
        QStringList totalsAfterSpace;
    } cases[] = {
        // Space then unticks the second line of the two.
        {"全部勾選", [&] { QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier); }, {"1", "1200.5", "1200.5"}},
        {"全部取消勾選", [&] { QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier); },
         {"1", "300", "9000"}},
        {"another account", [&] { master(*window).setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A2")); },
         {"1", "5", "5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.reload();
        settle();
        // Only the column is compared, because row 1 no longer exists once A2 lists a single note.
        // In the first two cases the totals show that the row was kept too.
        EXPECT_EQ(grid->currentIndex().column(), tickColumn);
        QTest::keyClick(grid, Qt::Key_Space);
        settle();
        EXPECT_EQ(totals(*window), c.totalsAfterSpace) << "Space still ticks";
    }
}

} // namespace
} // namespace redeem::cashing
