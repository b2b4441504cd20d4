// Hosts of other kinds: a Qt host whose event loop must outlive the module's
// windows, and hosts in which no window can be shown, which must live on.

#include "module_host.h"

#include <QFile>
#include <gtest/gtest.h>

namespace redeem::test {
namespace {

// Compares the host's whole standard output, which fixes the order as well: a line for each return
// of ShowForm, then in a Qt host the line saying that the loop still runs, then the unloading. Two
// tests call the module twice from a QApplication host, once with windows and once with error
// boxes alone, because Qt by default ends the loop when the last window closes. The parameterized
// test takes hosts in which no window can come up and looks for the reason on standard error
// instead of in a box.
TEST(QtHost, WithoutWindowsOfItsOwnItsEventLoopOutlivesTwoCalls)
{
    const ModuleHost host;
    const HostRun run = host.run({.host = HostProgram::QtWidgets, .calls = 2});
    ASSERT_TRUE(run.process.finished) << transcript(run);
    EXPECT_EQ(run.process.exitStatus, QProcess::NormalExit) << transcript(run);
    EXPECT_EQ(run.process.exitCode, 0) << transcript(run);
    EXPECT_EQ(run.process.output, QStringLiteral("ShowForm returned 0\nShowForm returned 0\n"
                                                 "event loop still running\nunloaded\n"));
    EXPECT_EQ(run.windows.size(), 2) << "both windows show";
    EXPECT_EQ(host.rememberedTick(), QStringLiteral("0"));
}

// Without the connection file each call ends in an error box and never builds a window. A box is a
// top-level window to Qt too, so closing it could also end the loop.
TEST(QtHost, ABoxWithoutAWindowDoesNotEndTheEventLoopEither)
{
    const ModuleHost host;
    ASSERT_TRUE(QFile::remove(host.directory() + QStringLiteral("dbxconnections.ini")));
    const HostRun run = host.run({.host = HostProgram::QtWidgets, .calls = 2});
    ASSERT_TRUE(run.process.finished) << transcript(run);
    EXPECT_EQ(run.process.exitCode, 0) << transcript(run);
    EXPECT_EQ(run.process.output, QStringLiteral("ShowForm returned 0\nShowForm returned 0\n"
                                                 "event loop still running\nunloaded\n"));
    EXPECT_EQ(run.boxes.size(), 2);
    EXPECT_TRUE(run.windows.isEmpty());
}

struct NoWindowCase {
    const char *name;
    HostRunOptions options;
    QString output;
    QString complaint; // part of the one line on standard error
};

void PrintTo(const NoWindowCase &c, std::ostream *out)
{
    *out << c.name;
}

class NoWindowPossible : public testing::TestWithParam<NoWindowCase> {};

TEST_P(NoWindowPossible, ShowFormSaysWhyOnStandardErrorReturnsZeroAndTheHostLivesOn)
{
    const NoWindowCase &c = GetParam();
    const ModuleHost host;
    const HostRun run = host.run(c.options);
    ASSERT_TRUE(run.process.finished) << transcript(run);
    EXPECT_EQ(run.process.exitStatus, QProcess::NormalExit) << transcript(run);
    EXPECT_EQ(run.process.exitCode, 0) << transcript(run);
    EXPECT_EQ(run.process.output, c.output);
    // Other libraries may write to standard error as well, so the lines are narrowed to those
    // holding "Redeem:" before they are counted.
    const QStringList lines =
        run.process.errors.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("Redeem:"));
    ASSERT_EQ(lines.size(), 1) << run.process.errors.toStdString();
    EXPECT_TRUE(lines[0].contains(c.complaint)) << lines[0].toStdString();
    // The two Qt hosts of these cases run without the probe, so this list is empty for them in any
    // event; there the complaint and the missing "Bill.ini" carry the proof.
    EXPECT_TRUE(run.windows.isEmpty());
    EXPECT_EQ(host.rememberedTick(), QStringLiteral("<missing>"));
}

const QString returnedThenUnloaded = QStringLiteral("ShowForm returned 0\nunloaded\n");
const QString returnedInTheLoop = QStringLiteral("ShowForm returned 0\nevent loop still running\nunloaded\n");

// The Qt cases keep the offscreen screen, so the kind of application object is what stands in the
// way; the first case keeps the C host and changes the screen alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoWindowPossible,
    testing::Values(
        NoWindowCase{
            "SilentX11Display", {.screen = Screen::SilentX11}, returnedThenUnloaded, "does not answer"},
        NoWindowCase{
            "QCoreApplicationHost", {.host = HostProgram::QtCore}, returnedInTheLoop, "QCoreApplication"},
        NoWindowCase{
            "QGuiApplicationHost", {.host = HostProgram::QtGui}, returnedInTheLoop, "QGuiApplication"}),
    [](const testing::TestParamInfo<NoWindowCase> &info) { return info.param.name; });

} // namespace
} // namespace redeem::test
