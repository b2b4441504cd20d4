// The report hand-off: the window name and the number, nothing for an empty
// number, and no second report program while a report window is open.

#include "handoff/report_printing.h"
#include "support/qt_printers.h"
#include "support/recording_program_launcher.h"
#include "support/scoped_variable.h"
#include "support/titled_x_window.h"
#include "support/virtual_display.h"

#include <gtest/gtest.h>

namespace redeem::handoff {
namespace {

TEST(ReportPrinting, TheReportProgramGetsTheWindowNameAndTheNumber)
{
    test::VirtualDisplay display;
    if (!display.isUp())
        GTEST_SKIP() << "the report window's look-up needs an X display of its own: "
                     << display.why().toStdString();
    // Put back however the test ends, before the display stops.
    const test::ScopedVariable onDisplay("DISPLAY", display.name().toLocal8Bit());

    test::RecordingProgramLauncher programs;
    const QString window = QStringLiteral("FormRedeem");
    printDocument(programs, window, QStringLiteral("202612170001"));
    printDocument(programs, window, QString());
    {
        // Another program's window of that very title, of no class of ours.
        const test::TitledXWindow report(display.name(), QStringLiteral("TFormPrintdesk"));
        ASSERT_TRUE(report.exists()) << "no client can reach " << display.name().toStdString();
        printDocument(programs, window, QStringLiteral("202612170002"));
    }
    printDocument(programs, window, QStringLiteral("it's; a number"));
    ASSERT_EQ(programs.starts.size(), 3);
    for (const test::ProgramStart &start : programs.starts)
        EXPECT_EQ(start.fileName, QStringLiteral("Printdesk.exe"));
    EXPECT_EQ(programs.starts[0].arguments, (QStringList{window, QStringLiteral("202612170001")}));
    EXPECT_EQ(programs.starts[1].arguments, QStringList{window});
    EXPECT_EQ(programs.starts[2].arguments, (QStringList{window, QStringLiteral("it's; a number")}));
}

} // namespace
} // namespace redeem::handoff
