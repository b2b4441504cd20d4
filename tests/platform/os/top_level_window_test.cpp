// The look-up of another program's top-level window by its exact title, on
// an X display of the test's own.

#include "platform/os/top_level_window.h"
#include "support/scoped_variable.h"
#include "support/titled_x_window.h"
#include "support/virtual_display.h"

#include <gtest/gtest.h>

namespace {

using redeem::os::topLevelWindowExists;
using redeem::test::ScopedVariable;
using redeem::test::TitledXWindow;

TEST(TopLevelWindow, FoundByItsExactTitleWhicheverWayItIsNamed)
{
    redeem::test::VirtualDisplay display;
    if (!display.isUp())
        GTEST_SKIP() << "needs an X display of its own: " << display.why().toStdString();
    // The look-up takes only a title, so DISPLAY has to lead it to this test's server before the
    // first call.
    const ScopedVariable onDisplay("DISPLAY", display.name().toLocal8Bit());

    EXPECT_FALSE(topLevelWindowExists(QStringLiteral("TFormPrintdesk")));
    {
        const TitledXWindow report(display.name(), QStringLiteral("TFormPrintdesk"));
        // Named in another way than the first window, so a look-up that reads only one kind of
        // title misses one of the two.
        const TitledXWindow older(display.name(), QStringLiteral("Old Report"),
                                  TitledXWindow::Naming::WmNameOnly);
        ASSERT_TRUE(report.exists()) << "no client can reach " << display.name().toStdString();
        // The misses are near ones: a mere beginning of the title, other letter case and a
        // trailing blank.
        const struct {
            const char *title;
            bool found;
        } cases[] = {
            {"TFormPrintdesk", true},  {"Old Report", true},       {"TFormPrint", false},
            {"tformprintdesk", false}, {"TFormPrintdesk ", false},
        };
        for (const auto &c : cases)
            EXPECT_EQ(topLevelWindowExists(QString::fromLatin1(c.title)), c.found) << c.title;
    }
    // Both windows were destroyed at the end of the block, so a title that was found a moment ago
    // must now be gone.
    EXPECT_FALSE(topLevelWindowExists(QStringLiteral("TFormPrintdesk")));
}

TEST(TopLevelWindow, NoneFoundWhereNoXDisplayAnswers)
{
    // One round names no display and the other a display number that no server is expected to
    // serve; both must give false.
    for (const QByteArray &display : {QByteArray(), QByteArray(":4999")}) {
        const ScopedVariable unset("DISPLAY", display);
        EXPECT_FALSE(topLevelWindowExists(QStringLiteral("TFormPrintdesk"))) << display.constData();
    }
}

} // namespace
