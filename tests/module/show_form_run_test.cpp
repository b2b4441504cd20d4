// ShowForm as a plain-C host calls it: what it returns, the registration row
// across windows and processes, unloading, and a database or a display it
// cannot reach.

#include "module_host.h"
#include "support/host_files.h"
#include "support/virtual_display.h"

#include <QFile>
#include <gtest/gtest.h>

namespace redeem::test {
namespace {

// Runs the module in the C host and checks four traces of each run: the exit of the process, the
// results or printed lines, the boxes and windows the probe recorded, and what stays in "Bill.ini"
// and SYS_FORMDATA. The tests go from an ordinary close over a forced close and a run without a
// call to displays and databases that fail. A host directory and its database last as long as
// their ModuleHost, so a test that needs stored data to survive a process runs the same object
// twice, and the others start afresh.
const QString registration = QStringLiteral("FormRedeem|應付票據批次兌現|PROVIDER");
const QString browsing = QStringLiteral("資料檢視狀態...");

TEST(ShowForm, AnOrdinaryCloseReturnsZeroAndStoresTheTick)
{
    const ModuleHost host;
    const HostRun run = host.run();
    ASSERT_TRUE(run.process.finished) << transcript(run);
    EXPECT_EQ(run.process.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode, 0) << transcript(run);
    EXPECT_EQ(run.results, QStringList({"0"}));
    EXPECT_TRUE(run.boxes.isEmpty()) << run.boxes.value(0).join(u' ').toStdString();
    // ACC_LINK "Y" and no "Bill.ini": enabled and unticked.
    EXPECT_EQ(run.windows, QList<QStringList>({{"1", "0", browsing}}));
    // No "Bill.ini" existed before the run, so a "0" here, rather than "<missing>", shows that the
    // close handler wrote the file.
    EXPECT_EQ(host.rememberedTick(), QStringLiteral("0"));
}

TEST(ShowForm, TheCloseForcedByAMissingBrowseRightAlsoReturnsZero)
{
    const ModuleHost host;
    writePermissions(host.directory(), QStringLiteral("FormRedeem"), 0);
    // With the probe leaving the window alone, nothing but the module can close it. If it stayed
    // open, the run would reach its 30-second limit, the host would be killed and the check on a
    // finished process would fail.
    const HostRun run = host.run({.probeCloses = false});
    ASSERT_TRUE(run.process.finished) << transcript(run);
    EXPECT_EQ(run.process.exitCode, 0) << transcript(run);
    EXPECT_EQ(run.results, QStringList({"0"}));
    EXPECT_EQ(run.boxes, QList<QStringList>({{"none", QStringLiteral("權限不足")}}));
    EXPECT_EQ(run.windows.size(), 1);
    EXPECT_EQ(host.rememberedTick(), QStringLiteral("0"));
}

// Zero calls separate the loading from ShowForm: neither the database nor "Bill.ini" may be
// written merely because the module was loaded and unloaded.
TEST(ShowForm, LoadingAndUnloadingWithoutACallTouchesNothing)
{
    const ModuleHost host;
    const HostRun run = host.run({.calls = 0});
    ASSERT_TRUE(run.process.finished) << transcript(run);
    EXPECT_EQ(run.process.exitCode, 0) << transcript(run);
    EXPECT_EQ(run.process.output, QStringLiteral("unloaded\n"));
    EXPECT_TRUE(run.boxes.isEmpty());
    EXPECT_TRUE(run.windows.isEmpty());
    EXPECT_EQ(host.rememberedTick(), QStringLiteral("<missing>"));
    EXPECT_TRUE(host.registrations().isEmpty());
}

// A plain host started without any display: no window can be built, and
// the module must not take the host down with it.
TEST(ShowForm, WithoutADisplayItReturnsZeroAndTheHostLivesOn)
{
    const ModuleHost host;
    const HostRun run = host.run({.screen = Screen::None});
    ASSERT_TRUE(run.process.finished) << transcript(run);
    EXPECT_EQ(run.process.exitStatus, QProcess::NormalExit) << transcript(run);
    EXPECT_EQ(run.process.exitCode, 0) << transcript(run);
    EXPECT_EQ(run.process.output, QStringLiteral("ShowForm returned 0\nunloaded\n"));
    // The C host loads the probe, so an empty list here means that no window appeared, not that
    // nobody was watching.
    EXPECT_TRUE(run.windows.isEmpty());
}

// An X server with no other client, which starts afresh (and meanwhile
// drops new connections) each time its last client leaves, as xvfb-run's
// does: the window's own check and the toolkit's connection after it are
// the only clients, and each call's end leaves the server without any.
TEST(ShowForm, OnADisplayThatStartsAfreshWhenItsLastClientLeavesEveryCallShowsTheWindow)
{
    const VirtualDisplay display(VirtualDisplay::Resets::WhenLastClientLeaves);
    // A machine that cannot start an X server skips the test, since that says nothing about the
    // module.
    if (!display.isUp())
        GTEST_SKIP() << "needs an X display of its own: " << display.why().toStdString();
    const ModuleHost host;
    // One call would not meet the restart; from the second call on, the module connects to a
    // server whose last client has just left.
    const HostRun run = host.run({.calls = 4, .screen = Screen::X11, .x11Display = display.name(), .seconds = 90});
    ASSERT_TRUE(run.process.finished) << transcript(run);
    EXPECT_EQ(run.process.exitStatus, QProcess::NormalExit) << transcript(run);
    EXPECT_EQ(run.process.exitCode, 0) << transcript(run);
    EXPECT_EQ(run.results, QStringList({"0", "0", "0", "0"})) << transcript(run);
    EXPECT_EQ(run.windows.size(), 4) << transcript(run);
    // This is the complaint expected for a display nothing listens on. A server that is merely
    // restarting must not be taken for one, or the call would return 0 without a window.
    EXPECT_FALSE(run.process.errors.contains(QStringLiteral("does not answer"))) << transcript(run);
}

TEST(ShowForm, RegistersTheWindowOnlyOnceAcrossCallsAndProcesses)
{
    const ModuleHost host;
    const HostRun first = host.run({.calls = 2});
    ASSERT_TRUE(first.process.finished) << transcript(first);
    EXPECT_EQ(first.results, QStringList({"0", "0"}));
    EXPECT_EQ(first.windows.size(), 2);
    EXPECT_EQ(host.registrations(), QStringList({registration}));

    // The same ModuleHost means the same database, so the second process finds the row the first
    // one left and must not add another.
    const HostRun second = host.run();
    ASSERT_TRUE(second.process.finished) << transcript(second);
    EXPECT_EQ(second.results, QStringList({"0"}));
    EXPECT_TRUE(second.boxes.isEmpty()) << second.boxes.value(0).join(u' ').toStdString();
    EXPECT_EQ(host.registrations(), QStringList({registration}));
}

TEST(ShowForm, APlainCHostCallsItThreeTimesAndUnloadsTheModule)
{
    const ModuleHost host;
    const HostRun run = host.run({.calls = 3});
    ASSERT_TRUE(run.process.finished) << transcript(run);
    EXPECT_EQ(run.process.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode, 0) << transcript(run);
    EXPECT_EQ(run.process.output, QStringLiteral("ShowForm returned 0\nShowForm returned 0\n"
                                                 "ShowForm returned 0\nunloaded\n"));
    EXPECT_EQ(run.windows.size(), 3) << "each call builds a fresh window";
}

TEST(ShowForm, ADatabaseItCannotReachIsReportedAndItReturnsZero)
{
    // Declared ahead of the cases because one of them holds a reference to it; it has to live
    // until the loop below is done.
    const testsupport::ThrowawayDatabase bare;
    struct Case {
        const char *name;
        std::function<void(const ModuleHost &)> breakDefinition;
        QString named; // part of the error box's text
    };
    const Case cases[] = {
        {"no connection-definition file",
         [](const ModuleHost &host) {
             // A failed ASSERT returns from this lambda alone, which is why it must return void;
             // the loop then still runs the case, with the test already marked as failed.
             ASSERT_TRUE(QFile::remove(host.directory() + QStringLiteral("dbxconnections.ini")));
         },
         QStringLiteral("dbxconnections.ini")},
        {"no definition named Orbis",
         [](const ModuleHost &host) {
             ASSERT_TRUE(QFile::remove(host.directory() + QStringLiteral("dbxconnections.ini")));
             // The definition points to the working database, so the name is the one thing wrong
             // and the box has to name "Orbis", not the file.
             writeConnectionDefinition(host.directory(), host.database().database, QStringLiteral("Other"));
         },
         QStringLiteral("Orbis")},
        {"no database file",
         [](const ModuleHost &host) {
             writeConnectionDefinition(host.directory(), host.directory() + QStringLiteral("missing.fdb"));
         },
         QStringLiteral("missing.fdb")},
        {"database without the module's tables",
         [&bare](const ModuleHost &host) {
             writeConnectionDefinition(host.directory(), bare.params().database);
         },
         QStringLiteral("REDEEM_MASTER")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case breaks a directory of its own, so the damage done by one does not reach the
        // next.
        const ModuleHost host;
        c.breakDefinition(host);
        const HostRun run = host.run();
        ASSERT_TRUE(run.process.finished) << transcript(run);
        EXPECT_EQ(run.process.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(run.process.exitCode, 0) << transcript(run);
        EXPECT_EQ(run.results, QStringList({"0"}));
        // Exactly one box: the call gives up at the first failure and does not report its
        // consequences in further boxes.
        ASSERT_EQ(run.boxes.size(), 1);
        EXPECT_EQ(run.boxes[0][0], QStringLiteral("critical"));
        EXPECT_TRUE(run.boxes[0][1].contains(c.named)) << run.boxes[0][1].toStdString();
        EXPECT_TRUE(run.windows.isEmpty());
    }
}

} // namespace
} // namespace redeem::test
