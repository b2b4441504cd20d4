// While a data-entry window exists, each turn of the mouse wheel is one
// arrow-key press where a real key press would go (an open pop-up menu, else
// the focused control), and does not scroll by itself.

#include "base_window_fixture.h"
#include "platform/ui/record_set_model.h"

#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <memory>

namespace redeem::framework::test {
namespace {

// Sends one wheel event to `target` at its centre; returns whether it was taken.
bool turnWheelOver(QWidget *target, QPoint angle)
{
    const QPointF at = target->rect().center();
    // The pixel distance is left empty, so `angle` alone carries the turn.
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent() delivers at once, through the application's event filters too, and does not take
    // ownership. The event can thus live on the stack and its accepted flag be read right
    // afterwards.
    QApplication::sendEvent(target, &wheel);
    return wheel.isAccepted();
}

// Sends one wheel event to the view's viewport; returns whether it was taken.
bool turnWheel(QTableView *view, QPoint angle, Qt::ScrollPhase phase = Qt::NoScrollPhase)
{
    // A scroll area receives its wheel events at the viewport, not at the view itself.
    const QPointF at = view->viewport()->rect().center();
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      phase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    return wheel.isAccepted();
}

// Record numbers count from 1, the view's rows from 0. `scrolls` tells whether the vertical scroll
// bar has left its top position after the turn.
struct WheelCase {
    const char *name;
    QPoint angle;
    Qt::ScrollPhase phase;
    int startRecord;
    int recordAfter;
    bool scrolls;
};

void PrintTo(const WheelCase &wheelCase, std::ostream *out)
{
    *out << wheelCase.name;
}

class WheelTest : public BaseWindowTest, public ::testing::WithParamInterface<WheelCase> {
  protected:
    // A grid of 60 records in the content area with the focus.
    void openGrid()
    {
        // Sixty rows are far more than a view 200 pixels high can show, so the view has room to
        // scroll and a wheel that still scrolled it would be noticed.
        openWindow({powerRow(testWindowName, {})}, 60);
        view = new QTableView(window->findChild<QWidget *>("bsSkinPanel4"));
        view->setGeometry(5, 5, 400, 200);
        model = new ui::RecordSetModel(window->DataSource1, view);
        view->setModel(model);
        // Has to follow setModel(), which gives the view a new selection model.
        model->followCursor(view->selectionModel());
        view->show();
        view->setFocus();
        // The arrow key goes to the focused control, so the tests mean nothing unless the grid
        // really has the focus.
        ASSERT_EQ(QApplication::focusWidget(), view);
    }

    // Both are owned through the window's widget tree and are gone once `window` is reset.
    QTableView *view = nullptr;
    ui::RecordSetModel *model = nullptr;
};

TEST_P(WheelTest, BecomesOneArrowKeyAtTheFocusedControl)
{
    const WheelCase &c = GetParam();
    openGrid();
    set->setRecordNumber(c.startRecord);

    turnWheel(view, c.angle, c.phase);

    EXPECT_EQ(set->recordNumber(), c.recordAfter);
    EXPECT_EQ(view->currentIndex().row(), c.recordAfter - 1);
    EXPECT_EQ(view->verticalScrollBar()->value() > 0, c.scrolls);
}

// The size of a turn does not count: -15 moves one row just as -120 does. A distance of {0, 0} is
// a step down without a phase but nothing at ScrollEnd, so the phase decides there. The tilt also
// has 0 as its vertical part, yet its -120 sideways keeps it from counting as a step down.
INSTANTIATE_TEST_SUITE_P(
    Wheels, WheelTest,
    ::testing::Values(WheelCase{"TowardsTheUserIsDown", {0, -120}, Qt::NoScrollPhase, 1, 2, false},
                      WheelCase{"DistanceZeroIsDown", {0, 0}, Qt::NoScrollPhase, 1, 2, false},
                      WheelCase{"AwayFromTheUserIsUp", {0, 120}, Qt::NoScrollPhase, 3, 2, false},
                      WheelCase{"AFineStepIsAWholeRow", {0, -15}, Qt::ScrollUpdate, 1, 2, false},
                      WheelCase{"TheEndOfATouchpadScrollMovesNothing", {0, 0}, Qt::ScrollEnd, 1, 1, false},
                      WheelCase{"ASidewaysTiltIsNoTurn", {-120, 0}, Qt::NoScrollPhase, 1, 1, false}),
    [](const ::testing::TestParamInfo<WheelCase> &info) { return info.param.name; });

// Three turns lead from record 1 to record 4, with none merged or lost.
TEST_F(WheelTest, EachTurnIsOneRow)
{
    openGrid();
    for (int turn = 0; turn < 3; ++turn)
        EXPECT_TRUE(turnWheel(view, {0, -120}));
    EXPECT_EQ(set->recordNumber(), 4);
}

TEST_F(WheelTest, WhileAPopUpMenuIsOpenTheArrowGoesToTheMenuNotToTheControlBehindIt)
{
    openGrid();
    QMenu windowMenu(window.get());
    const QList<QAction *> items = {windowMenu.addAction(QStringLiteral("主檔查詢")),
                                    windowMenu.addAction(QStringLiteral("子檔查詢"))};
    auto *edit = new QLineEdit(QStringLiteral("text"), window->findChild<QWidget *>("bsSkinPanel4"));
    // The caller owns the menu that createStandardContextMenu() returns.
    std::unique_ptr<QMenu> editMenu(edit->createStandardContextMenu());
    for (QMenu *menu : {&windowMenu, editMenu.get()}) {
        SCOPED_TRACE(menu == &windowMenu ? "the window's menu" : "an edit's context menu");
        set->setRecordNumber(1);
        view->setFocus();
        // popup() returns at once, where exec() would block the test until the menu closes.
        menu->popup(view->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        ASSERT_EQ(QApplication::activePopupWidget(), menu);

        EXPECT_TRUE(turnWheelOver(menu, {0, -120}));
        QAction *firstStep = menu->activeAction();
        EXPECT_NE(firstStep, nullptr);
        // The items of this menu are known, so the steps can be followed: down to the first, down
        // to the second, up to the first. For the edit's own menu it is enough that some item
        // became active.
        if (menu == &windowMenu) {
            EXPECT_EQ(firstStep, items[0]);
            turnWheelOver(menu, {0, -120});
            EXPECT_EQ(menu->activeAction(), items[1]);
            turnWheelOver(menu, {0, 120});
            EXPECT_EQ(menu->activeAction(), items[0]);
        }
        // Had the arrow reached the grid as well, the set would have moved to record 2.
        EXPECT_EQ(set->recordNumber(), 1);
        // Closed before the next pass, which expects its own menu to be the active pop-up.
        menu->close();
    }
}

TEST_F(WheelTest, TheWheelScrollsAgainOnceTheWindowIsGone)
{
    openGrid();
    // A source of its own instead of the window's DataSource1, so that this view does not depend
    // on the window destroyed below.
    data::DataSource source(set.get());
    QTableView standalone;
    ui::RecordSetModel standaloneModel(&source);
    standalone.setModel(&standaloneModel);
    standalone.resize(400, 200);
    standalone.show();
    window.reset();

    turnWheel(&standalone, {0, -120});

    // The reverse of the other tests: with the window gone, the turn moves the scroll bar.
    EXPECT_GT(standalone.verticalScrollBar()->value(), 0);
}

} // namespace
} // namespace redeem::framework::test
