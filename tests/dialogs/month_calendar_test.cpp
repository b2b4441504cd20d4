// The month calendar of the date picker: steps by month and year, moving the
// day by mouse and keys, the title, and the names assistive tools read.

#include "calendar_probe.h"
#include "support/qt_printers.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace redeem::dialogs::test {
namespace {

// gtest builds a new fixture object for each test, so no date or locale carries over from one test
// to the next. Within a test the table cases share one calendar.
class MonthCalendarTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The C locale fixes English month names and the "February, 2005" form of the title,
        // whatever the machine's own locale is.
        calendar.setLocale(QLocale::c());
        calendar.resize(311, 170);
        calendar.show();
        // The tests click at cell positions, which need a window that is shown and laid out. A
        // failed assertion here also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    }

    MonthCalendar calendar;
};

// A step that would land on a day the month lacks gives the month's last day: 31 January plus one
// month is 28 February in 2005 but 29 February in the leap year 2008. A day the new month has is
// kept, so 31 December 2004 plus a year is 31 December 2005.
TEST_F(MonthCalendarTest, StepsKeepTheDayLoweredToTheMonthsLastDay)
{
    struct Case {
        QDate start;
        const char *button;
        QDate expected;
        const char *title;
    };
    const Case cases[] = {
        {{2005, 1, 31}, "NextMonth", {2005, 2, 28}, "February, 2005"},
        {{2008, 1, 31}, "NextMonth", {2008, 2, 29}, "February, 2008"},
        {{2005, 3, 31}, "PriorMonth", {2005, 2, 28}, "February, 2005"},
        {{2005, 12, 15}, "NextMonth", {2006, 1, 15}, "January, 2006"},
        {{2006, 1, 15}, "PriorMonth", {2005, 12, 15}, "December, 2005"},
        {{2008, 2, 29}, "NextYear", {2009, 2, 28}, "February, 2009"},
        {{2008, 2, 29}, "PriorYear", {2007, 2, 28}, "February, 2007"},
        {{2004, 12, 31}, "NextYear", {2005, 12, 31}, "December, 2005"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString() + " " + c.button);
        // The start is set for each case, as the calendar still holds the date the case before it
        // stepped to.
        calendar.setCurrentDate(c.start);
        QToolButton *button = stepButton(calendar, c.button);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(calendar.currentDate(), c.expected);
        EXPECT_EQ(calendar.title(), QString::fromLatin1(c.title));
        // The label is read as well as title(), so a title that is right but does not reach the
        // screen still fails.
        EXPECT_EQ(titleLabel(calendar)->text(), QString::fromLatin1(c.title));
    }
}

TEST_F(MonthCalendarTest, KeysMoveTheDayAcrossMonths)
{
    struct Case {
        QDate start;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QDate expected;
    };
    // Down and Up move by seven days: 26 February 2005 plus seven is 5 March, as that February has
    // 28 days. The page keys move by a month and, with Control, by a year, and lower the day as
    // the step buttons do.
    const Case cases[] = {
        {{2005, 2, 28}, Qt::Key_Right, {}, {2005, 3, 1}},
        {{2005, 3, 1}, Qt::Key_Left, {}, {2005, 2, 28}},
        {{2005, 2, 26}, Qt::Key_Down, {}, {2005, 3, 5}},
        {{2005, 3, 3}, Qt::Key_Up, {}, {2005, 2, 24}},
        {{2005, 1, 31}, Qt::Key_PageDown, {}, {2005, 2, 28}},
        {{2005, 3, 31}, Qt::Key_PageUp, {}, {2005, 2, 28}},
        {{2008, 2, 29}, Qt::Key_PageUp, Qt::ControlModifier, {2007, 2, 28}},
        {{2004, 12, 31}, Qt::Key_PageDown, Qt::ControlModifier, {2005, 12, 31}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString() + " key " + std::to_string(c.key));
        calendar.setCurrentDate(c.start);
        // The keys go to the day view inside the calendar, not to the calendar widget itself.
        QTest::keyClick(dayView(calendar), c.key, c.modifiers);
        EXPECT_EQ(calendar.currentDate(), c.expected);
        EXPECT_EQ(calendar.title(), QLocale::c().standaloneMonthName(c.expected.month()) + ", " +
                                        QString::number(c.expected.year()));
    }
}

TEST_F(MonthCalendarTest, AClickOnADayMakesItCurrentAndBlankCellsTakeNone)
{
    calendar.setCurrentDate({2005, 2, 26});
    QWidget *days = dayView(calendar)->viewport();

    QTest::mouseClick(days, Qt::LeftButton, {}, dayCell(calendar, 3));
    EXPECT_EQ(calendar.currentDate(), QDate(2005, 2, 3));

    // 1 February 2005 is a Tuesday: Sunday and Monday before it are blank,
    // and so is the Wednesday after the 28th.
    for (int offset : {-2, -1, 28}) {
        // Offsets count cells from the 1st, which is 0, so 27 is Monday the 28th and 28 the
        // Tuesday after it. The date must stay at the 3rd, set by the click before.
        QTest::mouseClick(days, Qt::LeftButton, {}, cellFromFirst(calendar, offset));
        EXPECT_EQ(calendar.currentDate(), QDate(2005, 2, 3)) << offset;
    }
}

TEST_F(MonthCalendarTest, TheWheelDoesNotTurnThePageAwayFromTheCurrentDate)
{
    calendar.setCurrentDate({2005, 2, 26});
    QWidget *days = dayView(calendar)->viewport();
    const QPointF at = dayCell(calendar, 15);
    // The angle of -360 eighths of a degree is three ordinary wheel notches downwards, enough to
    // scroll a view that reacts to the wheel at all.
    QWheelEvent wheel(at, days->mapToGlobal(at), {}, {0, -360}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(days, &wheel);
    EXPECT_EQ(calendar.currentDate(), QDate(2005, 2, 26));
    EXPECT_EQ(calendar.title(), "February, 2005");
    // This click shows that the page itself stayed: had the view scrolled while the date was kept,
    // the same cell would give a day other than 15 February.
    QTest::mouseClick(days, Qt::LeftButton, {}, dayCell(calendar, 15));
    EXPECT_EQ(calendar.currentDate(), QDate(2005, 2, 15));
}

TEST_F(MonthCalendarTest, DoubleClicksAndEnterChooseButStepButtonsDoNot)
{
    calendar.setCurrentDate({2005, 2, 26});
    // The spy is not cleared between steps, so the counts add up: 0 after the step button, 1 after
    // the title, 2 after Return.
    QSignalSpy chosen(&calendar, &MonthCalendar::chosen);
    doubleClick(stepButton(calendar, "NextMonth"), {});
    EXPECT_EQ(chosen.count(), 0);
    doubleClick(titleLabel(calendar), {});
    EXPECT_EQ(chosen.count(), 1);
    QTest::keyClick(dayView(calendar), Qt::Key_Return);
    EXPECT_EQ(chosen.count(), 2);
}

TEST_F(MonthCalendarTest, TheTitleAndWeekdaysFollowTheLocaleAndWeeksStartOnSunday)
{
    struct Case {
        QLocale locale;
        const char *title;
        const char *firstWeekday;
    };
    const Case cases[] = {
        {QLocale::c(), "February, 2005", "Sun"},
        {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan), "2月, 2005", "週日"},
    };
    // The date is set once, before the loop, so the title and the weekday names have to change
    // through setLocale alone.
    calendar.setCurrentDate({2005, 2, 26});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        calendar.setLocale(c.locale);
        EXPECT_EQ(calendar.title(), QString::fromUtf8(c.title));
        // Row 0 of the model holds the weekday names, and its column 0 is the first day of the
        // week.
        EXPECT_EQ(dayView(calendar)->model()->index(0, 0).data().toString(),
                  QString::fromUtf8(c.firstWeekday));
    }
}

TEST_F(MonthCalendarTest, AssistiveToolsReadTheStepButtonsAndTheShownMonth)
{
    calendar.setCurrentDate({2005, 2, 26});
    const struct {
        const char *button;
        const char *name;
    } buttons[] = {
        {"PriorYear", "上一年"}, {"PriorMonth", "上個月"}, {"NextMonth", "下個月"}, {"NextYear", "下一年"}};
    // Starting at -1 lets the first button sit at x = 0. After it each button must lie further
    // right than the one before, which fixes the order of the table above.
    int previousX = -1;
    for (const auto &b : buttons) {
        QToolButton *button = stepButton(calendar, b.button);
        ASSERT_NE(button, nullptr) << b.button;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        // The expected names are Chinese although the fixture sets the C locale, so they do not
        // follow the calendar's locale.
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(b.name));
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        EXPECT_TRUE(button->autoRepeat()) << b.button;
        // Each button must accept focus by the Tab key, so that it can be reached without a mouse.
        EXPECT_NE(button->focusPolicy() & Qt::TabFocus, 0) << b.button;
        EXPECT_GT(button->x(), previousX) << b.button;
        previousX = button->x();
    }
    EXPECT_LT(stepButton(calendar, "PriorMonth")->x(), titleLabel(calendar)->x());
    EXPECT_GT(stepButton(calendar, "NextMonth")->x(), titleLabel(calendar)->x());

    // The step comes before the grid's name is read, so a name fixed at the start as February
    // would fail.
    QTest::mouseClick(stepButton(calendar, "NextMonth"), Qt::LeftButton);
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(dayView(calendar));
    EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral("March, 2005"));
}

} // namespace
} // namespace redeem::dialogs::test
