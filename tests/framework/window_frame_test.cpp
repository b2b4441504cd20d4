// The frame of the base window: its panels, placement, status line, the
// names it gives to assistive tools, and how it closes.

#include "base_window_fixture.h"

#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QScreen>

namespace redeem::framework::test {
namespace {

using data::RecordSetState;

// Left to right as on the bar. The caption test pairs this list with its captions by index, so a
// button added or moved here needs the same change there.
const char *const commandBarOrder[] = {"dbSBtnNew1",   "dbSBtnDelete1", "dbSBtnEdit",   "dbSBtnSave",
                                       "dbSBtnCancel", "dbSBtnRefresh", "dbSBtnFirst",  "dbSBtnPrior",
                                       "dbSBtnNext",   "dbSBtnLast",    "SpeedButton1", "SpeedButton2",
                                       "SpeedButtonA", "SpeedButtonN"};

// A missing widget gives an empty rectangle, which matches none of the expected ones, so the test
// reports the panel's name instead of crashing.
QRect geometryOf(const TestWindow &window, const char *name)
{
    const auto *widget = window.findChild<QWidget *>(QString::fromLatin1(name));
    return widget ? widget->geometry() : QRect();
}

TEST_F(BaseWindowTest, PanelsFillTheClientAreaAsTheyAreAligned)
{
    openWindow({powerRow(testWindowName, {})});
    struct Expected {
        const char *panel;
        QRect designed;
        QRect enlarged;
    };
    // Positions are relative to each panel's parent. The outer panels leave no gap: 11 + 770 + 11
    // = 792 across and 53 + 413 + 21 = 487 down, then 11 + 878 + 11 = 900 and 53 + 526 + 21 = 600
    // after enlarging. The middle panel takes up the growth, while bsSkinPanel5 keeps its place
    // and size.
    const Expected panels[] = {
        {"bsSkinPanel1", {0, 0, 792, 53}, {0, 0, 900, 53}},
        {"bsSkinPanel5", {12, 4, 637, 47}, {12, 4, 637, 47}},
        {"bsSkinPanel2", {0, 53, 11, 413}, {0, 53, 11, 526}},
        {"bsSkinPanel3", {781, 53, 11, 413}, {889, 53, 11, 526}},
        {"bsSkinPanel4", {11, 53, 770, 413}, {11, 53, 878, 526}},
        {"bsSkinStatusPanel1", {0, 466, 792, 21}, {0, 579, 900, 21}},
    };
    // The designed rectangles hold for this size alone, so another size ends the test here.
    ASSERT_EQ(window->size(), QSize(792, 487));
    for (const Expected &panel : panels)
        EXPECT_EQ(geometryOf(*window, panel.panel), panel.designed) << panel.panel;

    window->resize(900, 600);
    // Delivers layout work that the resize may have posted, before the geometry is read.
    QApplication::sendPostedEvents();
    for (const Expected &panel : panels)
        EXPECT_EQ(geometryOf(*window, panel.panel), panel.enlarged) << panel.panel;
}

TEST_F(BaseWindowTest, CommandButtonsLieLeftToRightInTheCommandBar)
{
    openWindow({powerRow(testWindowName, {})});
    const QWidget *bar = window->findChild<QWidget *>("bsSkinPanel5");
    int previousRight = 0;
    for (const char *name : commandBarOrder) {
        SCOPED_TRACE(name);
        const QToolButton *found = button(name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->parentWidget(), bar);
        // QRect::right() is x + width - 1, so a button directly after one with right edge 39
        // starts at 40. The limit of 38 lets neighbours overlap by up to two pixels.
        EXPECT_GE(found->x(), previousRight - 1);
        EXPECT_EQ(found->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_TRUE(found->autoRaise());
        EXPECT_FALSE(found->icon().isNull());
        previousRight = found->geometry().right();
    }
}

TEST_F(BaseWindowTest, TheWindowIsCentredOnTheScreenWhenShown)
{
    openWindow({powerRow(testWindowName, {})});
    // Compares the centre of the whole frame, title bar included, with that of the screen area
    // left free by task bars. The limit of 2 is for the sum of both distances and absorbs the
    // rounding of the centres.
    const QPoint offset = window->frameGeometry().center() - window->screen()->availableGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

TEST_F(BaseWindowTest, TheStatusLineFollowsTheStateOfTheRecordSet)
{
    openWindow({powerRow(testWindowName, {})});
    struct Step {
        const char *name;
        std::function<void(data::RecordSet &)> run;
        const char *text;
    };
    // The steps build on each other, so their order matters. The first does nothing and checks the
    // text set when the window was opened. Closing during an insert keeps the insert text, because
    // a closed set brings no text of its own; opening it again returns to the browse text.
    const Step steps[] = {
        {"bound while open", [](data::RecordSet &) {}, "資料檢視狀態..."},
        {"edit", [](data::RecordSet &s) { s.edit(); }, "資料編輯狀態..."},
        {"cancel", [](data::RecordSet &s) { s.cancel(); }, "資料檢視狀態..."},
        {"insert", [](data::RecordSet &s) { s.insert(); }, "資料新增狀態..."},
        {"close", [](data::RecordSet &s) { s.close(); }, "資料新增狀態..."},
        {"open", [](data::RecordSet &s) { s.open(); }, "資料檢視狀態..."},
    };
    for (const Step &step : steps) {
        step.run(*set);
        EXPECT_EQ(window->statusText(), QString::fromUtf8(step.text)) << step.name;
    }
}

TEST_F(BaseWindowTest, AssistiveToolsReadTheCaptionsAndStates)
{
    openWindow({powerRow(testWindowName, {})});
    // In the order of commandBarOrder, one caption for each button.
    const char *captions[] = {"新增F5", "刪除F6", "修改F7", "儲存F8", "還原F9", "更新", "首筆",
                              "前筆",   "次筆",   "末筆",   "查詢F1", "列印F2", "覆核", "關閉"};
    for (int i = 0; i < int(std::size(commandBarOrder)); ++i) {
        SCOPED_TRACE(commandBarOrder[i]);
        QToolButton *found = button(commandBarOrder[i]);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(found);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(captions[i]));
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        // Compares the reported state with the button's real one, whichever that is.
        EXPECT_EQ(bool(accessible->state().disabled), !found->isEnabled());
    }
    // Pins one button down: without it, the loop would also pass if no button were ever disabled.
    // Nothing is being edited yet, so there is nothing to save.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(button("dbSBtnSave"))->state().disabled);

    auto *status = window->findChild<QLabel *>("bsSkinStatusPanel1");
    // The edit changes the status line, and the accessible name has to follow the new text instead
    // of the one from opening.
    set->edit();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name), "資料編輯狀態...");
}

TEST_F(BaseWindowTest, OnlyTheNavigationHintsShowAsToolTips)
{
    openWindow({powerRow(testWindowName, {})});
    const std::pair<const char *, const char *> shown[] = {{"dbSBtnFirst", "首筆記錄"},
                                                           {"dbSBtnPrior", "前筆記錄"},
                                                           {"dbSBtnNext", "次筆記錄"},
                                                           {"dbSBtnLast", "末筆記錄"}};
    for (const char *name : commandBarOrder) {
        // Stays empty for a button without an entry in `shown`, so a tool tip on any of the other
        // ten buttons fails the test.
        QString expected;
        for (const auto &[owner, hint] : shown)
            if (qstrcmp(owner, name) == 0)
                expected = QString::fromUtf8(hint);
        EXPECT_EQ(button(name)->toolTip(), expected) << name;
    }
}

TEST_F(BaseWindowTest, EveryCloseRunsTheCloseHandlerOnceAndEscapeDoesNotClose)
{
    openWindow({powerRow(testWindowName, {})});

    // A QDialog normally rejects itself on Escape. Here the key must neither hide the window nor
    // run the close handler.
    QTest::keyClick(window->editor, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->formCloseCount, 0);

    window->close();
    // The window is already closed at this point, so this second way of closing must not run the
    // handler again; the count stays at 1.
    window->reject();

    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->formCloseCount, 1);
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

} // namespace
} // namespace redeem::framework::test
