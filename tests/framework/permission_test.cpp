// The permission gate: the lookup in the permission table, the refusal of
// gated commands, and the browse-right check that closes the window.

#include "base_window_fixture.h"

#include <QTimer>

namespace redeem::framework::test {
namespace {

using data::RecordSetState;

// One lookup with its outcome: `expected` is the number GetPower() returns, and a non-empty
// `error` means that it throws that text instead. `expected` is not looked at when the lookup
// throws.
struct LookupCase {
    const char *name;
    QList<QList<QVariant>> rows;
    const char *right;
    int expected;
    QString error;
};

// googletest finds PrintTo() through the type of its argument and prints the name in reports,
// instead of the raw bytes of the struct.
void PrintTo(const LookupCase &lookup, std::ostream *out)
{
    *out << lookup.name;
}

// Takes a QVariant so that a case can store an empty field, QVariant(), as well as a number.
Rights editRight(const QVariant &value)
{
    Rights rights;
    rights.edit = value;
    return rights;
}

class GetPowerTest : public BaseWindowTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(GetPowerTest, ReadsTheFirstRowOfTheWindow)
{
    const LookupCase &lookup = GetParam();
    openWindow(lookup.rows);
    boxes.errors.clear();

    // Both outcomes are checked in one body. If GetPower() returns although an error was expected,
    // the emptiness check fails. If it throws although none was expected, the message is compared
    // with an empty text and fails in the handler.
    try {
        EXPECT_EQ(window->GetPower(testWindowName, QString::fromLatin1(lookup.right)), lookup.expected);
        EXPECT_TRUE(lookup.error.isEmpty()) << "expected the error " << lookup.error.toStdString();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), lookup.error);
    }
}

// Shared by two cases. The second has no row for the window either, and still expects the error: a
// right the table lacks is reported before a missing row can turn into 0.
const QString missingRight = QStringLiteral("CDS_Power: Field 'S_EXPORT' not found");

// The names must match exactly, case and trailing blanks included, and the first matching row
// decides. In FirstOfTwoRowsCounts the row of FormOther is passed over, the window's first row
// gives 0, and its later row with 1 is not used. An empty value counts as 0, while a 2 comes back
// as 2. Case names become part of the test names, so they hold letters, digits or underscores and
// must not repeat.
INSTANTIATE_TEST_SUITE_P(
    Lookups, GetPowerTest,
    ::testing::Values(
        LookupCase{"Granted", {powerRow(testWindowName, editRight(1))}, "S_EDIT", 1, {}},
        LookupCase{"OtherValue", {powerRow(testWindowName, editRight(2))}, "S_EDIT", 2, {}},
        LookupCase{"EmptyValue", {powerRow(testWindowName, editRight(QVariant()))}, "S_EDIT", 0, {}},
        LookupCase{"NoRow", {powerRow("FormOther", editRight(1))}, "S_EDIT", 0, {}},
        LookupCase{"NameInOtherCase", {powerRow("FORMTEST", editRight(1))}, "S_EDIT", 0, {}},
        LookupCase{"NameWithTrailingBlank", {powerRow("FormTest ", editRight(1))}, "S_EDIT", 0, {}},
        LookupCase{"FirstOfTwoRowsCounts",
                   {powerRow("FormOther", editRight(1)), powerRow(testWindowName, editRight(0)),
                    powerRow(testWindowName, editRight(1))},
                   "S_EDIT",
                   0,
                   {}},
        LookupCase{"RightNotInTheTable", {powerRow(testWindowName, {})}, "S_EXPORT", 0, missingRight},
        LookupCase{"RightNotInTheTableAndNoRow", {powerRow("FormOther", {})}, "S_EXPORT", 0, missingRight}),
    [](const ::testing::TestParamInfo<LookupCase> &info) { return info.param.name; });

struct PowerFile {
    const char *name;
    QList<QList<QVariant>> rows;
};

void PrintTo(const PowerFile &file, std::ostream *out)
{
    *out << file.name;
}

// Permission tables that hold no row for the window.
class WithoutARowTest : public BaseWindowTest, public ::testing::WithParamInterface<PowerFile> {};

// Takes eleven of the fourteen command-bar buttons; cancel, refresh and SpeedButtonN are left out
// of the list.
TEST_P(WithoutARowTest, EveryGatedCommandIsRefusedAndLeavesTheSetAsItWas)
{
    openWindow(GetParam().rows);
    // The middle of three records makes each navigation visible: first or prior would end at 1,
    // next or last at 3.
    set->next();
    const char *gated[] = {"dbSBtnNew1",   "dbSBtnDelete1", "dbSBtnEdit",  "dbSBtnSave",
                           "dbSBtnFirst",  "dbSBtnPrior",   "dbSBtnNext",  "dbSBtnLast",
                           "SpeedButton1", "SpeedButton2",  "SpeedButtonA"};
    for (const char *name : gated) {
        SCOPED_TRACE(name);
        // Emptied for each command, so that the comparison below proves exactly one notice per
        // command.
        boxes.notices.clear();
        // click() does nothing on a disabled button, and dbSBtnSave is disabled while the set is
        // browsing. The data-aware buttons are therefore run through runClick(), and each of them
        // must still come to the refusal.
        if (auto *dataAware = qobject_cast<DataCommandButton *>(button(name)))
            dataAware->runClick();
        else
            button(name)->click();

        EXPECT_EQ(boxes.notices, QStringList{"權限不足...!"});
        EXPECT_TRUE(boxes.errors.isEmpty());
        EXPECT_EQ(set->state(), RecordSetState::Browse);
        EXPECT_EQ(set->recordNumber(), 2);
        EXPECT_EQ(set->recordCount(), 3);
    }
}

TEST_P(WithoutARowTest, TheWindowShowsTheNoticeMinimisesAndClosesOneSecondAfterShowing)
{
    openWindow(GetParam().rows);
    auto *timer = window->findChild<QTimer *>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    // The notice belongs to the timer's tick, not to the opening, so nothing may have been shown
    // yet.
    EXPECT_TRUE(boxes.notices.isEmpty());

    // qWaitFor() runs the event loop, without which the timer could not fire. It returns as soon
    // as the window is hidden; the five seconds are an upper bound for slow machines.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 5000));

    // This text differs from the one a refused command shows, so the two notices cannot be
    // mistaken for each other.
    EXPECT_EQ(boxes.notices, QStringList{"權限不足"});
    EXPECT_EQ(window->formCloseCount, 1);
    EXPECT_TRUE(window->minimisedAtClose);
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_FALSE(timer->isActive());
}

INSTANTIATE_TEST_SUITE_P(Files, WithoutARowTest,
                         ::testing::Values(PowerFile{"NoRowForTheWindow", {powerRow("FormOther", {})}},
                                           PowerFile{"NameInOtherCase", {powerRow("formtest", {})}}),
                         [](const ::testing::TestParamInfo<PowerFile> &info) { return info.param.name; });

TEST_F(BaseWindowTest, TheBrowseRightKeepsTheTimerStopped)
{
    // The fifth of the seven rights is 1 and the rest are 0: this one right is enough to keep the
    // window open.
    openWindow({powerRow(testWindowName, {0, 0, 0, 0, 1, 0, 0})});

    EXPECT_FALSE(window->findChild<QTimer *>("Timer1")->isActive());
    EXPECT_TRUE(boxes.notices.isEmpty());
    EXPECT_TRUE(boxes.errors.isEmpty());
}

TEST_F(BaseWindowTest, WithoutAPermissionTableEveryCheckFailsAndTheWindowStaysOpen)
{
    openWindowAsIs();

    // Two separate failures: reading the table file, then looking up a right in the set that
    // stayed closed. The assertion stops the test before the indexes below could run past the
    // list.
    ASSERT_EQ(boxes.errors.size(), 2);
    EXPECT_TRUE(boxes.errors[0].contains("Power.dat")) << boxes.errors[0].toStdString();
    const QString closed = QStringLiteral("CDS_Power: Cannot perform this operation on a closed dataset");
    EXPECT_EQ(boxes.errors[1], closed);
    // A failed check is not a refusal. A missing row gives 0 and starts the timer; here the lookup
    // ends in an error and the timer stays stopped.
    EXPECT_FALSE(window->findChild<QTimer *>("Timer1")->isActive());

    // F5 is the key of the insert command. Its check fails with the closed-dataset error again, so
    // one more error is added and no insert begins.
    QTest::keyClick(window->editor, Qt::Key_F5);

    EXPECT_EQ(boxes.errors.size(), 3);
    EXPECT_EQ(boxes.errors.last(), closed);
    EXPECT_EQ(set->state(), RecordSetState::Browse);
    EXPECT_TRUE(boxes.notices.isEmpty());
    EXPECT_TRUE(window->isVisible());
}

// A derived window that adds its printing behind the base window's check.
class PrintingWindow : public TestWindow {
  public:
    using TestWindow::TestWindow;
    int printed = 0;

  protected:
    void SpeedButton2Click() override
    {
        // Must come first. It returns no value, so a refusal can stop the next line only by
        // leaving through an exception; catching that here would count a print that was refused.
        TestWindow::SpeedButton2Click();
        ++printed;
    }
};

TEST_F(BaseWindowTest, ADerivedCommandRunsOnlyWhenTheBaseCheckPassed)
{
    for (const int printRight : {1, 0}) {
        SCOPED_TRACE(printRight);
        boxes.notices.clear();
        Rights rights;
        rights.print = printRight;
        // Written before the window is made, so that each pass opens with its own print right.
        writePowerFile(hostDirectory(), {powerRow(testWindowName, rights)});
        PrintingWindow printing(hostDirectory(), boxes);
        printing.runFormCreate();
        printing.show();
        printing.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&printing));

        QTest::mouseClick(printing.findChild<QToolButton *>("SpeedButton2"), Qt::LeftButton);
        QTest::keyClick(printing.editor, Qt::Key_F2);

        // The button and F2 each run the command once: two prints and no notice with the right, no
        // print and two notices without it.
        EXPECT_EQ(printing.printed, printRight == 1 ? 2 : 0);
        EXPECT_EQ(boxes.notices.size(), printRight == 1 ? 0 : 2);
    }
}

} // namespace
} // namespace redeem::framework::test
