// While a data-entry window exists, each turn of the mouse wheel is one
// arrow-key press at the focused control, and does not scroll by itself.

#include "base_window_fixture.h"
#include "platform/ui/record_set_model.h"

#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

namespace redeem::framework::test {
namespace {

// Sends one wheel event to the view's viewport; returns whether it was taken.
bool turnWheel(QTableView *view, QPoint angle, Qt::ScrollPhase phase = Qt::NoScrollPhase)
{
    const QPointF at = view->viewport()->rect().center();
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      phase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    return wheel.isAccepted();
}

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
        openWindow({powerRow(testWindowName, {})}, 60);
        view = new QTableView(window->findChild<QWidget *>("bsSkinPanel4"));
        view->setGeometry(5, 5, 400, 200);
        model = new ui::RecordSetModel(window->DataSource1, view);
        view->setModel(model);
        model->followCursor(view->selectionModel());
        view->show();
        view->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), view);
    }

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

INSTANTIATE_TEST_SUITE_P(
    Wheels, WheelTest,
    ::testing::Values(WheelCase{"TowardsTheUserIsDown", {0, -120}, Qt::NoScrollPhase, 1, 2, false},
                      WheelCase{"DistanceZeroIsDown", {0, 0}, Qt::NoScrollPhase, 1, 2, false},
                      WheelCase{"AwayFromTheUserIsUp", {0, 120}, Qt::NoScrollPhase, 3, 2, false},
                      WheelCase{"AFineStepIsAWholeRow", {0, -15}, Qt::ScrollUpdate, 1, 2, false},
                      WheelCase{"TheEndOfATouchpadScrollMovesNothing", {0, 0}, Qt::ScrollEnd, 1, 1, false},
                      WheelCase{"ASidewaysTiltIsNoTurn", {-120, 0}, Qt::NoScrollPhase, 1, 1, false}),
    [](const ::testing::TestParamInfo<WheelCase> &info) { return info.param.name; });

TEST_F(WheelTest, EachTurnIsOneRow)
{
    openGrid();
    for (int turn = 0; turn < 3; ++turn)
        EXPECT_TRUE(turnWheel(view, {0, -120}));
    EXPECT_EQ(set->recordNumber(), 4);
}

TEST_F(WheelTest, TheWheelScrollsAgainOnceTheWindowIsGone)
{
    openGrid();
    data::DataSource source(set.get());
    QTableView standalone;
    ui::RecordSetModel standaloneModel(&source);
    standalone.setModel(&standaloneModel);
    standalone.resize(400, 200);
    standalone.show();
    window.reset();

    turnWheel(&standalone, {0, -120});

    EXPECT_GT(standalone.verticalScrollBar()->value(), 0);
}

} // namespace
} // namespace redeem::framework::test
