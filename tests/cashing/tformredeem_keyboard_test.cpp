// The cashing window from the keyboard: Tab and Enter walk the document's
// fields and nothing else, Escape goes back, the buttons that take no focus
// answer their keys, no key transfers a voucher unasked, and a screen reader
// finds the search menu's items while the menu is open.

#include "dialogs/tformgetdate.h"
#include "platform/settings/ini_file.h"
#include "redeem_window_fixture.h"
#include "support/recording_program_launcher.h"
#include "window_controls.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>

namespace redeem::cashing {
namespace {

// The controls Tab visits, in their order.
const QStringList stops = {"MaskEdit1", "wwDBLookupCombo1", "wwDBLookupCombo3",
                           "Edit1",     "bsSkinDBGrid1",    "DBMemo1",
                           "CheckBox1", "ED_SourceID",      "ED_SourceMark"};

// Sets up a window whose grid gets two lines, and names the place of the focus in terms of the
// stops list. Most tests press a key and compare that name with the stop they expect.
class RedeemKeyboard : public TFormRedeemTest {
  protected:
    void SetUp() override
    {
        TFormRedeemTest::SetUp();
        execute(QStringLiteral("insert into ACC_DEPART (DEP_NO, DEP_NAME) values ('D01', '財務部')"));
        execute(QStringLiteral(
            "insert into BANK_ACCOUNT (ACNT_ID, BANK_NAME, NOW_AMT) values ('A1', '台灣銀行', 1e9)"));
        // Two notes make two grid lines; the record count and the number of cells that Tab walks
        // both depend on it.
        for (int id : {11, 12})
            execute(
                QStringLiteral("insert into CHKPAY (ID, ACNT_ID, ADVDATE, AMOUNT, RATE, CURRAMT, CHK_TYPE) "
                               "values (:id, 'A1', '2001/01/01', 100, 1, 100, '0')"),
                {{"id", id}});
    }

    // The stop that has the focus: the control itself, or the one whose
    // inner editor has it.
    static QString focusedStop()
    {
        for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
            if (stops.contains(widget->objectName()))
                return widget->objectName();
        // Anything outside the list comes back in angle brackets, with class and object name. It
        // can never equal a stop, and a failed comparison shows where the focus really went.
        QWidget *focused = QApplication::focusWidget();
        return focused ? QStringLiteral("<%1 %2>").arg(
                             QString::fromLatin1(focused->metaObject()->className()), focused->objectName())
                       : QStringLiteral("<none>");
    }

    // The target is looked up at each call, so a row of calls follows the focus from field to
    // field. Some widget must have the focus already.
    static void key(Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), pressed, modifiers);
        settle();
    }

    // A new document whose account has been chosen, so the grid holds lines.
    std::unique_ptr<TFormRedeem> newDocumentWithLines()
    {
        auto window = shownWindow();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus checks need an active window. ADD_FAILURE is used because the ASSERT macros cannot
        // return from a function with a result.
        if (!QTest::qWaitForWindowActive(window.get()))
            ADD_FAILURE() << "the window never became active";
        QTest::keyClick(window.get(), Qt::Key_F5);
        settle();
        window->recordSets().CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
        settle();
        // Proves that choosing the account brought in both notes before a test starts counting
        // cells.
        EXPECT_EQ(window->recordSets().CDS_RedeemSub().recordCount(), 2);
        return window;
    }

    // Searches by type and by name, so a control of another class also counts as not found. The
    // failure then names it, and the caller gets null.
    template <typename Control> static Control *control(TFormRedeem &window, const char *name)
    {
        auto *found = window.findChild<Control *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(RedeemKeyboard, TabWalksTheNineFieldsInOrderAndWrapsAndShiftTabWalksBack)
{
    auto window = newDocumentWithLines();
    // Begins at the first stop, so nine steps should visit the others and come back to it.
    control<QLineEdit>(*window, "MaskEdit1")->setFocus(Qt::OtherFocusReason);
    settle();
    // The grid is left with Ctrl+Tab; its own Tab moves between its cells.
    QStringList visited = {focusedStop()};
    // Ten names are gathered, the start plus one for each step, which is why the expected list is
    // the nine stops with the first one repeated.
    for (int step = 0; step < stops.size(); ++step) {
        key(Qt::Key_Tab,
            focusedStop() == QStringLiteral("bsSkinDBGrid1") ? Qt::ControlModifier : Qt::NoModifier);
        visited << focusedStop();
    }
    EXPECT_EQ(visited, stops + QStringList({"MaskEdit1"}));

    // Goes on from where the forward walk ended. Each new name is put in front, so after one step
    // the list reads ED_SourceMark, MaskEdit1, and the finished list can be compared with the same
    // expectation as before.
    QStringList back = {focusedStop()};
    for (int step = 0; step < stops.size(); ++step) {
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so that pair is sent and
        // not Key_Tab.
        key(Qt::Key_Backtab, focusedStop() == QStringLiteral("bsSkinDBGrid1")
                                 ? Qt::ControlModifier | Qt::ShiftModifier
                                 : Qt::ShiftModifier);
        back.prepend(focusedStop());
    }
    EXPECT_EQ(back, stops + QStringList({"MaskEdit1"}));
    // Passing through the fields without typing must not bring up a message.
    EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
}

TEST_F(RedeemKeyboard, TheGridHandsTabOnPastItsLastCellAndCtrlTabLeavesItFromAnyCell)
{
    auto window = newDocumentWithLines();
    auto *grid = control<QTableView>(*window, "bsSkinDBGrid1");
    grid->setFocus(Qt::TabFocusReason);
    // The count below is right only if the walk starts in the very first cell.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    settle();
    // Two lines of nine cells: Tab walks every cell, then leaves.
    int cells = 1;
    // The limit of 30 ends the loop should Tab never leave the grid; the count then fails the
    // check instead of hanging the test.
    while (focusedStop() == QStringLiteral("bsSkinDBGrid1") && cells < 30) {
        key(Qt::Key_Tab);
        ++cells;
    }
    // The count starts at 1 for the first cell. Seventeen Tabs reach the eighteenth and last cell,
    // and the next one leaves the grid and is counted too, giving 19.
    EXPECT_EQ(cells, 2 * 9 + 1);
    EXPECT_EQ(focusedStop(), QStringLiteral("DBMemo1"));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedStop(), QStringLiteral("bsSkinDBGrid1"));

    // One key press in the grid: the cell it starts from, the key with its modifiers, and the stop
    // that should have the focus afterwards.
    struct Case {
        const char *name;
        QModelIndex at;
        Qt::Key pressed;
        Qt::KeyboardModifiers modifiers;
        const char *lands;
    };
    QAbstractItemModel *model = grid->model();
    const Case cases[] = {
        {"Ctrl+Tab in a middle cell", model->index(0, 3), Qt::Key_Tab, Qt::ControlModifier, "DBMemo1"},
        {"Ctrl+Shift+Tab in a middle cell", model->index(1, 3), Qt::Key_Backtab,
         Qt::ControlModifier | Qt::ShiftModifier, "Edit1"},
        {"Shift+Tab in the first cell", model->index(0, 0), Qt::Key_Backtab, Qt::ShiftModifier, "Edit1"},
        {"Tab in a middle cell", model->index(0, 8), Qt::Key_Tab, Qt::NoModifier, "bsSkinDBGrid1"},
    };
    // The order matters at the end: the case that stays in the grid comes last, because the check
    // after the loop looks at the cell it moved to.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Focus and cell are set afresh each time, since the first three cases leave the grid.
        grid->setFocus(Qt::TabFocusReason);
        grid->setCurrentIndex(c.at);
        settle();
        key(c.pressed, c.modifiers);
        EXPECT_EQ(focusedStop(), QString::fromLatin1(c.lands));
    }
    EXPECT_EQ(grid->currentIndex(), model->index(1, 0)) << "Tab at a line's end goes on to the next line";
}

TEST_F(RedeemKeyboard, EnterAndEscapeInTheDateBoxMoveToTheNextAndThePreviousField)
{
    auto window = newDocumentWithLines();
    auto *dateBox = control<QLineEdit>(*window, "MaskEdit1");
    dateBox->setFocus(Qt::TabFocusReason);
    settle();
    // Return moves on one stop and the first Escape undoes that. The second Escape is pressed in
    // the first stop, where there is no earlier field.
    key(Qt::Key_Return);
    EXPECT_EQ(focusedStop(), QStringLiteral("wwDBLookupCombo1"));
    key(Qt::Key_Escape);
    EXPECT_EQ(focusedStop(), QStringLiteral("MaskEdit1"));
    key(Qt::Key_Escape);
    EXPECT_EQ(focusedStop(), QStringLiteral("ED_SourceMark")) << "the focus order wraps backwards";
    EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
}

TEST_F(RedeemKeyboard, TabLeavesTheRemarkWithoutATabCharacter)
{
    auto window = newDocumentWithLines();
    auto *remark = control<QPlainTextEdit>(*window, "DBMemo1");
    remark->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(remark, QStringLiteral("ab"));
    // A plain text editor takes Tab as a character unless told otherwise, so both the focus and
    // the text are checked.
    key(Qt::Key_Tab);
    EXPECT_EQ(focusedStop(), QStringLiteral("CheckBox1"));
    EXPECT_EQ(remark->toPlainText(), QStringLiteral("ab"));
    EXPECT_EQ(window->recordSets().CDS_RedeemMaster().asString(QStringLiteral("NOTE")), QStringLiteral("ab"))
        << "leaving the remark stores it";
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedStop(), QStringLiteral("DBMemo1"));
    // Plain Shift+Tab is enough here, as the focus is in the remark and not yet in the grid.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedStop(), QStringLiteral("bsSkinDBGrid1"));
}

TEST_F(RedeemKeyboard, ButtonsThatTakeNoFocusAnswerTheKeysTheirToolTipsName)
{
    auto window = newDocumentWithLines();
    // Each button with its whole tool tip, including the key; the keys themselves are tried in
    // this test and the ones below.
    const struct {
        const char *button;
        const char *toolTip;
    } buttons[] = {
        {"SpeedButton3", "日期選擇 (Alt+D)"},
        {"SpeedButton8", "傳票拋轉 (Alt+T), 須確認"},
        {"SpeedButton13", "傳票開啟 (Alt+O)"},
        {"bsSkinMenuSpeedButton2", "查詢選單 (Alt+Q)"},
    };
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.button);
        auto *button = control<QToolButton>(*window, b.button);
        // With this policy neither Tab nor a click moves the focus to the button, so the field
        // being edited keeps it.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.toolTip));
    }

    // Each key acts with the focus in the remark, which keeps it.
    auto *remark = control<QPlainTextEdit>(*window, "DBMemo1");
    remark->setFocus(Qt::TabFocusReason);
    settle();
    // Closes whatever window a key opened, and remembers which.
    QStringList opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&opened, &window] {
        // Counts only visible dialogs other than the tested window, so tool tips and menus are
        // left out. A closed dialog is no longer visible, and the next tick does not list it
        // again.
        for (QWidget *shown : QApplication::topLevelWidgets())
            if (shown != window.get() && shown->isVisible() && qobject_cast<QDialog *>(shown)) {
                opened << shown->objectName();
                shown->close();
            }
    });
    // Must run before the first key, as an opened dialog may hold up the key press until it is
    // closed.
    closer.start(10);
    QTest::keyClick(remark, Qt::Key_D, Qt::AltModifier);
    settle();
    EXPECT_EQ(opened.size(), 1) << "Alt+D opens the date picker";

    window->findChild<QLineEdit *>(QStringLiteral("ED_SourceID"))->setText(QStringLiteral("V001"));
    // A shortcut works only in the active window, and the dialog just closed may have taken that
    // from it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(remark, Qt::Key_O, Qt::AltModifier);
    settle();
    closer.stop();
    // The list is not emptied in between, so two means one window for each key.
    EXPECT_EQ(opened.size(), 2) << "Alt+O opens the voucher library";
    EXPECT_EQ(
        settings::IniFile(hostDirectory + QStringLiteral("public.ini"))
            .readString(QStringLiteral("ACCBILL"), QStringLiteral("MASTERBILLID"), QStringLiteral("<none>")),
        QStringLiteral("V001"))
        << "Alt+O opens the voucher the box names";
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(focusedStop(), QStringLiteral("DBMemo1"));
    // The remark had the focus for both keys, so a letter not taken as a shortcut could have ended
    // up in it.
    EXPECT_EQ(remark->toPlainText(), QString()) << "no key reached the remark as text";
}

TEST_F(RedeemKeyboard, NoKeyTransfersTheVoucherUnaskedButThePressActionDoes)
{
    // A stored document with a voucher, the accounting link off: the
    // transfer removes that voucher.
    execute(QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE) values "
                           "('202612010001', '2026/12/01')"));
    // A function because the voucher is needed twice: the transfer confirmed with Yes removes the
    // first one, and the press action needs another.
    const auto addVoucher = [this] {
        execute(QStringLiteral("insert into ACC_MAIN (MASTERBILLID, SOURCE_ID, SOURCE_FLAG, REMARK) values "
                               "('V1', '202612010001', 'S', '支付票據兌現')"));
    };
    // Counts in the database itself; count(*) always gives exactly one row, so first() is valid.
    const auto vouchers = [this] {
        return sql::Connection(database.params())
            .query(QStringLiteral("select count(*) from ACC_MAIN"))
            .rows.first()
            .first()
            .toInt();
    };
    addVoucher();
    auto window = shownWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // With the link off a transfer deletes the voucher, so the number of rows shows whether one
    // took place.
    window->CheckBox1->setChecked(false);
    auto *button = control<QToolButton>(*window, "SpeedButton8");

    // The button never holds the focus, so the keys that press a focused
    // button go elsewhere.
    control<QWidget>(*window, "ED_SourceMark")->setFocus(Qt::TabFocusReason);
    // Starts in the last stop, so Tab wraps around and the other keys are pressed further on.
    // Before each key the focus is checked not to be on the button, and one voucher at the end
    // shows that none of them pressed it.
    for (Qt::Key pressed : {Qt::Key_Tab, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        EXPECT_NE(QApplication::focusWidget(), button);
        key(pressed);
    }
    EXPECT_EQ(vouchers(), 1);

    // Its key asks first and names what will happen; No leaves the voucher.
    boxes.answers = {ui::ResultNo};
    // The single answer prepared above is used up by this question.
    QTest::keyClick(window.get(), Qt::Key_T, Qt::AltModifier);
    settle();
    ASSERT_EQ(boxes.questions.size(), 1);
    EXPECT_TRUE(boxes.questions.first().contains(QStringLiteral("傳票將被刪除")))
        << boxes.questions.first().toStdString();
    EXPECT_EQ(vouchers(), 1);
    // No prepared answer is left now, and the question is then taken as answered with Yes.
    QTest::keyClick(window.get(), Qt::Key_T, Qt::AltModifier);
    settle();
    EXPECT_EQ(boxes.questions.size(), 2);
    EXPECT_EQ(vouchers(), 0) << "Yes transfers";

    // A screen reader's press is a click: it transfers without a question.
    addVoucher();
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->actionInterface(), nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("傳票拋轉"));
    read->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTest::qWait(0);
    // The action may return before the click has done its work, so the table is polled, for about
    // half a second at most, until the voucher is gone.
    for (int turn = 0; turn < 50 && vouchers() == 1; ++turn)
        QTest::qWait(10);
    EXPECT_EQ(vouchers(), 0);
    // Still the two questions of the key presses, so the press action added none.
    EXPECT_EQ(boxes.questions.size(), 2);
}

TEST_F(RedeemKeyboard, TheOpenSearchMenuAndItsItemsAreInTheAccessibilityTree)
{
    auto window = shownWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto *button = control<QToolButton>(*window, "bsSkinMenuSpeedButton2");
    // Starts at the application and gathers whatever can be reached from there, so an item counts
    // only if a screen reader walking the tree would meet it.
    const auto itemsInTree = [] {
        QList<QAccessibleInterface *> all;
        collect(QAccessible::queryAccessibleInterface(qApp), all);
        QStringList items;
        for (QAccessibleInterface *node : all)
            if (node->role() == QAccessible::MenuItem)
                items << node->text(QAccessible::Name);
        return items;
    };
    EXPECT_EQ(itemsInTree(), QStringList()) << "a closed menu is not listed";

    QStringList whileOpen;
    QAccessibleInterface *firstItem = nullptr;
    // Queued before the key press because an open menu runs its own event loop and holds up the
    // caller. The timer fires inside that loop, takes its readings and closes the menu, which lets
    // the key press return.
    QTimer::singleShot(0, window.get(), [&] {
        whileOpen = itemsInTree();
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(button);
        // The second way to the items, from the button itself: its only child is the menu, and the
        // menu's first child is the first item.
        if (read && read->childCount() == 1 && read->child(0)->childCount() > 0)
            firstItem = read->child(0)->child(0);
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            menu->close();
    });
    QTest::keyClick(control<QWidget>(*window, "DBMemo1"), Qt::Key_Q, Qt::AltModifier);
    settle();
    EXPECT_EQ(whileOpen, QStringList({"主檔查詢", "子檔查詢"}));
    // Compared with null and nothing more, as the menu it came from has been closed by now.
    EXPECT_NE(firstItem, nullptr);
    EXPECT_EQ(itemsInTree(), QStringList()) << "closed again";

    // The button offers to open the menu, and says by which key.
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::ButtonMenu);
    EXPECT_TRUE(read->state().hasPopup);
    ASSERT_NE(read->actionInterface(), nullptr);
    EXPECT_TRUE(
        read->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    // The key is expected in Qt's portable spelling, under the same action a screen reader would
    // use to open the menu.
    EXPECT_EQ(read->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::showMenuAction()),
              QStringList({"Alt+Q"}));
    bool openedByPress = false;
    read->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    // Queued after the action this time, so the action has to return before the menu opens.
    // settle() then runs the opening, and the timer finds the menu and closes it.
    QTimer::singleShot(0, window.get(), [&openedByPress] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            openedByPress = true;
            menu->close();
        }
    });
    settle();
    EXPECT_TRUE(openedByPress);
}

// Shift+F10 opens the line grid's menu as the menu key does.
TEST_F(RedeemKeyboard, ShiftF10OpensTheLineGridsMenu)
{
    auto window = shownWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto *grid = control<QWidget>(*window, "bsSkinDBGrid1");
    grid->setFocus();
    QStringList items;
    // The menu holds up the key press as above, so its texts are read and it is closed from a
    // timer queued beforehand.
    QTimer::singleShot(0, window.get(), [&items] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *action : menu->actions())
                items << action->text();
            menu->close();
        }
    });
    QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
    settle();
    // Looks for one item only, so the menu may hold others in any order.
    EXPECT_TRUE(items.contains(QStringLiteral("全部勾選"))) << items.join(u',').toStdString();
}

TEST_F(RedeemKeyboard, PointingAtTheMenuButtonLeavesTheSearchButtonsPictureInView)
{
    auto window = shownWindow();
    auto *button = control<QToolButton>(*window, "bsSkinMenuSpeedButton2");
    // The picture is seen through the button from what lies beneath it, so the parent is grabbed
    // and not the button alone.
    QWidget *bar = button->parentWidget();
    // Two pixels are taken off each side, which leaves the button's outline out of the comparison.
    const QRect inside = button->geometry().adjusted(2, 2, -2, -2);
    const QImage before = bar->grab(inside).toImage();
    const QImage outlineBefore = bar->grab(button->geometry()).toImage();
    // The attribute and the Enter event together make the button believe it is pointed at, without
    // moving the real pointer.
    button->setAttribute(Qt::WA_UnderMouse, true);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(button, &enter);
    button->update();
    settle();
    // Read with the next check this means that the inside is equal pixel for pixel while the whole
    // area differs, so the change lies in the two outermost pixels.
    EXPECT_EQ(bar->grab(inside).toImage(), before) << "the picture under the button is left as it was";
    EXPECT_NE(bar->grab(button->geometry()).toImage(), outlineBefore)
        << "the button still shows it is pointed at";
}

} // namespace
} // namespace redeem::cashing
