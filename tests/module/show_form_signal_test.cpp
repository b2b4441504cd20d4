// A signal asking a host to end while the cashing window is open: the window
// closes as its close button would close it, storing the tick in "Bill.ini",
// and the host then ends by that signal, as it would have without the
// window. The database engine takes SIGTERM and SIGINT over at its first
// attach and keeps a process alive on them, which must not decide the end.

#include "module_host.h"

#include <QFile>
#include <csignal>
#include <gtest/gtest.h>

namespace redeem::test {
namespace {

struct SignalCase {
    const char *name;
    HostProgram host;
    int calls; // the signal comes while the last window is open
    int signal;
};

void PrintTo(const SignalCase &c, std::ostream *out)
{
    *out << c.name;
}

class SignalToTheHost : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalToTheHost, ClosesTheWindowStoresTheTickAndEndsTheHost)
{
    const SignalCase &c = GetParam();
    const ModuleHost host;
    // Read as ticked; the close writes it back as "1", so "2" left means the
    // close handler never ran.
    QFile bill(host.directory() + QStringLiteral("Bill.ini"));
    ASSERT_TRUE(bill.open(QIODevice::WriteOnly));
    bill.write("[FormRedeem]\nacc_check=2\n");
    bill.close();

    const HostRun run = host.run({.host = c.host, .calls = c.calls, .signal = c.signal});
    ASSERT_TRUE(run.process.finished) << "still running 5 s after the signal\n" << transcript(run);
    ASSERT_EQ(run.windows.size(), c.calls) << transcript(run);
    EXPECT_EQ(run.process.exitStatus, QProcess::CrashExit) << transcript(run);
    EXPECT_EQ(run.process.exitCode, c.signal) << transcript(run);
    EXPECT_EQ(run.results.size(), c.calls - 1) << "the signalled call never returns to the host";
    EXPECT_TRUE(run.boxes.isEmpty()) << run.boxes.value(0).join(u' ').toStdString();
    EXPECT_EQ(host.rememberedTick(), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignalToTheHost,
    testing::Values(SignalCase{"RedeemHostTerm", HostProgram::Redeem, 1, SIGTERM},
                    SignalCase{"CHostTerm", HostProgram::C, 1, SIGTERM},
                    SignalCase{"CHostInterrupt", HostProgram::C, 1, SIGINT},
                    SignalCase{"CHostHangUp", HostProgram::C, 1, SIGHUP},
                    // By the second call the engine's handlers stand where the host's stood.
                    SignalCase{"CHostTermInTheSecondWindow", HostProgram::C, 2, SIGTERM},
                    SignalCase{"QtHostTerm", HostProgram::QtWidgets, 1, SIGTERM}),
    [](const testing::TestParamInfo<SignalCase> &info) { return info.param.name; });

} // namespace
} // namespace redeem::test
