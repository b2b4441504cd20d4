// The date picker dialog: what a use of it returns, how each way of closing
// it answers, the date text with the regional separator, its place and size
// on the screen, and its disposal after the caller has read it.

#include "calendar_probe.h"
#include "dialogs/tformgetdate.h"
#include "support/qt_printers.h"

#include <QFontInfo>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace redeem::dialogs::test {
namespace {

// Each test makes its dialogs through create(). The dialog is reached through static functions, so
// one left over would be seen by the next test; TearDown removes it.
class TFormGetDateTest : public ::testing::Test {
  protected:
    void TearDown() override
    {
        // A dialog that has posted its own deletion is destroyed here. The delete below is for one
        // that was made but never run, as in the separator test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete TFormGetDate::Instance();
    }

    // A fresh dialog in the C locale, so its separator is "/" and its
    // names English whatever the machine's locale is.
    static TFormGetDate &create()
    {
        TFormGetDate *dialog = TFormGetDate::CreateInstance();
        dialog->setLocale(QLocale::c());
        return *dialog;
    }

    // Runs the dialog modally with `user` acting inside its loop; a dialog
    // that `user` left open is then closed as by its caption button.
    static bool run(TFormGetDate &dialog, const std::function<void(TFormGetDate &)> &user)
    {
        // Queued before RunModal, which blocks, and run inside its loop. With the dialog as
        // context, the callback is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, &dialog, [&dialog, user] {
            user(dialog);
            if (dialog.isVisible())
                dialog.close();
        });
        return dialog.RunModal();
    }

    static MonthCalendar &calendarOf(const TFormGetDate &dialog)
    {
        // Found by type alone, so it relies on the dialog holding one calendar.
        return *dialog.findChild<MonthCalendar *>();
    }

    static void doubleClickDay(TFormGetDate &dialog, int day)
    {
        // Mouse events for an item view go to its viewport, and the cell positions are given in
        // the viewport's coordinates.
        doubleClick(dayView(calendarOf(dialog))->viewport(), dayCell(calendarOf(dialog), day));
    }
};

TEST_F(TFormGetDateTest, EveryUseOpensOnTheDesignedDateAndReturnsTheChosenDay)
{
    TFormGetDate *picked = &create();
    EXPECT_TRUE(run(*picked, [](TFormGetDate &d) { doubleClickDay(d, 3); }));
    EXPECT_TRUE(TFormGetDate::Accepted());
    EXPECT_EQ(TFormGetDate::Instance(), picked);
    EXPECT_EQ(picked->DateText("YYYY/MM/DD"), "2005/02/03");
    // Read twice to show that reading the date neither uses it up nor disposes of the dialog.
    EXPECT_EQ(picked->DateText("YYYY/MM/DD"), "2005/02/03");
    // The dialog outlives RunModal so that the caller can read it. It goes when its deferred
    // delete is handled, and Instance() is null from then on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormGetDate::Instance(), nullptr);

    // A new dialog is back at February 2005, so the double click on the 26th gives that date and
    // not the 3rd of the first use.
    TFormGetDate &untouched = create();
    EXPECT_TRUE(run(untouched, [](TFormGetDate &d) { doubleClickDay(d, 26); }));
    EXPECT_EQ(untouched.DateText("YYYY/MM/DD"), "2005/02/26");
}

TEST_F(TFormGetDateTest, ADoubleClickAcceptsTheFramedDateAnywhereButOnTheStepButtons)
{
    struct Case {
        const char *name;
        std::function<void(MonthCalendar &)> doubleClickOn;
        bool accepted;
    };
    // A weekday name or a blank cell has no date of its own, so a double click there accepts the
    // framed one, 26 February. With the 1st on a Tuesday, offset 30 is the Thursday after Monday
    // the 28th.
    const Case cases[] = {
        {"title", [](MonthCalendar &c) { doubleClick(titleLabel(c), {}); }, true},
        {"weekday names", [](MonthCalendar &c) { doubleClick(dayView(c)->viewport(), weekdayCell(c, 3)); },
         true},
        {"blank cell before the 1st",
         [](MonthCalendar &c) { doubleClick(dayView(c)->viewport(), cellFromFirst(c, -1)); }, true},
        {"blank cell after the 28th",
         [](MonthCalendar &c) { doubleClick(dayView(c)->viewport(), cellFromFirst(c, 30)); }, true},
        {"next month button", [](MonthCalendar &c) { doubleClick(stepButton(c, "NextMonth"), {}); }, false},
        {"prior year button", [](MonthCalendar &c) { doubleClick(stepButton(c, "PriorYear"), {}); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFormGetDate &dialog = create();
        bool openAfterwards = false;
        const bool accepted = run(dialog, [&](TFormGetDate &d) {
            c.doubleClickOn(calendarOf(d));
            // Taken inside the loop, before run() closes a dialog left open. After run() it would
            // be false in every case.
            openAfterwards = d.isVisible();
        });
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(openAfterwards, !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(dialog.DateText("YYYY/MM/DD"), "2005/02/26");
        }
        // Destroys this case's dialog, so that create() starts the next case from the designed
        // date.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TFormGetDateTest, EnterAcceptsTheDateTheArrowKeysFramed)
{
    TFormGetDate &dialog = create();
    EXPECT_TRUE(run(dialog, [](TFormGetDate &d) {
        d.activateWindow();
        // A failed assertion leaves only the lambda. run() then closes the dialog and returns
        // false, so the test does not hang.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QWidget *focused = QApplication::focusWidget();
        // The day view must have the focus on opening, without a click, for the arrow keys to work
        // at once.
        ASSERT_EQ(focused, dayView(calendarOf(d)));
        QTest::keyClick(focused, Qt::Key_Right);
        QTest::keyClick(focused, Qt::Key_Down);
        QTest::keyClick(focused, Qt::Key_Enter);
    }));
    // From 26 February, Right gives the 27th and Down adds seven days; with 28 days in the month
    // that is 6 March.
    EXPECT_EQ(dialog.DateText("YYYY/MM/DD"), "2005/03/06");
}

TEST_F(TFormGetDateTest, EveryOtherCloseIsNotAcceptedEvenAfterAnAcceptedUse)
{
    struct Case {
        const char *name;
        std::function<void(TFormGetDate &)> close;
    };
    const Case cases[] = {
        {"caption close button", [](TFormGetDate &d) { d.close(); }},
        {"Escape", [](TFormGetDate &d) { QTest::keyClick(d.focusWidget(), Qt::Key_Escape); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted use comes first, so that an answer left over from it would make the checks
        // on the second dialog fail.
        ASSERT_TRUE(run(create(), [](TFormGetDate &d) { doubleClickDay(d, 26); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        TFormGetDate &dialog = create();
        // Starts as true so that the check below also fails if the callback never ran.
        bool openAfterwards = true;
        EXPECT_FALSE(run(dialog, [&](TFormGetDate &d) {
            c.close(d);
            openAfterwards = d.isVisible();
        }));
        EXPECT_FALSE(openAfterwards);
        EXPECT_FALSE(TFormGetDate::Accepted());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TFormGetDateTest, DateTextWritesTheRegionalSeparator)
{
    struct Case {
        QLocale locale;
        const char *format;
        const char *expected;
    };
    // A "/" in the format becomes the locale's date separator: "." for German, "-" for Dutch.
    // Other characters are copied as they stand, so the "-", the blank and the brackets of the
    // last case stay.
    const Case cases[] = {
        {QLocale::c(), "YYYY/MM/DD", "2005/02/26"},
        {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan), "YYYY/MM/DD",
         "2005/02/26"},
        {QLocale(QLocale::German, QLocale::Germany), "YYYY/MM/DD", "2005.02.26"},
        {QLocale(QLocale::Dutch, QLocale::Netherlands), "YYYY/MM/DD", "2005-02-26"},
        {QLocale(QLocale::Korean, QLocale::SouthKorea), "YYYY/MM/DD", "2005.02.26"},
        {QLocale(QLocale::German, QLocale::Germany), "DD/MM/YYYY", "26.02.2005"},
        {QLocale::c(), "YYYYMMDD", "20050226"},
        {QLocale::c(), "MM-DD (YYYY)", "02-26 (2005)"},
    };
    // This dialog is never run, so DateText gives the designed date, 26 February 2005, and one
    // dialog serves all the cases.
    TFormGetDate &dialog = create();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.format);
        dialog.setLocale(c.locale);
        EXPECT_EQ(dialog.DateText(QString::fromLatin1(c.format)), QString::fromLatin1(c.expected));
    }
}

TEST_F(TFormGetDateTest, OpensModalAtItsDesignedPlaceAndSize)
{
    TFormGetDate &dialog = create();
    // The checks run inside the loop, as the dialog is modal and in its final place only while it
    // is shown. The result is not needed: run() closes the dialog afterwards.
    run(dialog, [](TFormGetDate &d) {
        EXPECT_TRUE(d.isModal());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("日期選擇"));
        EXPECT_EQ(d.size(), QSize(311, 170));
        // The position is that of the window frame, while size() above leaves the frame out.
        EXPECT_EQ(d.frameGeometry().topLeft(), QPoint(341, 242));
        EXPECT_EQ(calendarOf(d).geometry(), d.rect());
        // QFontInfo tells which font is really used, not which was asked for, so this needs
        // Liberation Sans on the machine.
        const QFontInfo font(calendarOf(d).font());
        EXPECT_EQ(font.pixelSize(), 14);
        EXPECT_EQ(font.family(), QStringLiteral("Liberation Sans"));
    });
}

} // namespace
} // namespace redeem::dialogs::test
