// Signals that ask the process to end, taken over while a window runs and
// handed back afterwards.

#include "platform/os/host_signal_actions.h"
#include "platform/os/termination_signals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

int hostHandlerCalls = 0;

void hostHandler(int)
{
    ++hostHandlerCalls;
}

void engineHandler(int) {}

// Puts a signal's action back as the test program had it.
class SavedAction {
  public:
    explicit SavedAction(int signalNumber) : signalNumber_(signalNumber)
    {
        ::sigaction(signalNumber, nullptr, &saved_);
    }
    ~SavedAction() { ::sigaction(signalNumber_, &saved_, nullptr); }

  private:
    int signalNumber_;
    struct sigaction saved_;
};

TEST(TerminationSignals, ASignalReachesTheEventLoopAndTheHandlerFoundComesBack)
{
    const SavedAction saved(SIGHUP);
    std::signal(SIGHUP, &hostHandler);
    hostHandlerCalls = 0;
    int calls = 0;
    redeem::os::TerminationSignals taken({SIGHUP}, [&calls] { ++calls; });

    ::raise(SIGHUP);
    EXPECT_EQ(calls, 0) << "only the event loop calls back";
    const QDeadlineTimer bound(10000);
    while (calls == 0 && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(hostHandlerCalls, 0);

    EXPECT_EQ(taken.restore(), SIGHUP);
    ::raise(SIGHUP);
    EXPECT_EQ(hostHandlerCalls, 1);
}

TEST(TerminationSignals, NothingArrivedNothingReported)
{
    const SavedAction saved(SIGHUP);
    std::signal(SIGHUP, &hostHandler);
    redeem::os::TerminationSignals taken({SIGHUP}, [] {});
    EXPECT_EQ(taken.restore(), 0);
}

TEST(HostSignalActions, TheHostsActionsOutliveHandlersPutInDuringACall)
{
    const SavedAction term(SIGTERM);
    const SavedAction interrupt(SIGINT);
    const SavedAction hangUp(SIGHUP);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGHUP, SIG_IGN);

    redeem::os::HostSignalActions host;
    host.callStarting();
    EXPECT_EQ(host.notIgnored(), QList<int>({SIGTERM, SIGINT}));
    // What the database engine does at its first attach, and keeps.
    std::signal(SIGTERM, &engineHandler);
    std::signal(SIGINT, &engineHandler);
    host.callEnded();
    host.callStarting();
    EXPECT_EQ(host.notIgnored(), QList<int>({SIGTERM, SIGINT}));
    host.callEnded();

    // The host changes its mind between calls.
    std::signal(SIGINT, SIG_IGN);
    host.callStarting();
    EXPECT_EQ(host.notIgnored(), QList<int>({SIGTERM}));
}

} // namespace
