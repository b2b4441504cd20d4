// Whether the toolkit could open a screen, asked before its application
// object is made, since on a display it cannot open it aborts the process.

#include "platform/os/broken_pipe_guard.h"
#include "platform/os/display.h"
#include "support/scoped_variable.h"
#include "support/virtual_display.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <new>
#include <optional>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

using redeem::os::DisplayCheck;
using redeem::test::ScopedVariable;
using redeem::test::VirtualDisplay;
using namespace std::chrono_literals;

const char *const variables[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE",
                                 "XDG_RUNTIME_DIR"};

// Sets the display variables for one case and puts the test program's back.
class DisplayEnvironment {
  public:
    DisplayEnvironment()
    {
        for (const char *name : variables)
            saved_.append(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    ~DisplayEnvironment()
    {
        for (qsizetype i = 0; i < saved_.size(); ++i) {
            if (saved_[i])
                qputenv(variables[i], *saved_[i]);
            else
                qunsetenv(variables[i]);
        }
    }
    void set(const QList<std::pair<const char *, QByteArray>> &values) const
    {
        for (const char *name : variables)
            qunsetenv(name);
        for (const auto &[name, value] : values)
            qputenv(name, value);
    }

  private:
    QList<std::optional<QByteArray>> saved_;
};

struct DisplayCase {
    const char *name;
    QList<std::pair<const char *, QByteArray>> environment;
    const char *problem; // part of the reason; null: the screen opens
};

TEST(DisplayProblem, FollowsTheToolkitsChoiceAndAsksEachDisplayItWouldTry)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray runtimeDirectory = QFile::encodeName(runtime.path());
    // No X server here; one listening on :97 anyway fails the X cases.
    const QByteArray silentX11 = ":97";
    const DisplayCase cases[] = {
        {"offscreen has nothing to ask", {{"QT_QPA_PLATFORM", "offscreen"}}, nullptr},
        {"nothing set at all", {}, "no display"},
        {"X display nothing listens on", {{"DISPLAY", silentX11}}, "the X display \":97\" does not answer"},
        {"xcb named with arguments",
         {{"QT_QPA_PLATFORM", "xcb:nograb"}, {"DISPLAY", silentX11}},
         "does not answer"},
        {"Wayland session without a compositor",
         {{"XDG_SESSION_TYPE", "wayland"},
          {"XDG_RUNTIME_DIR", runtimeDirectory},
          {"WAYLAND_DISPLAY", "wl-0"}},
         "the Wayland display"},
        {"a later platform of the list opens",
         {{"QT_QPA_PLATFORM", "xcb;offscreen"}, {"DISPLAY", silentX11}},
         nullptr},
    };
    const DisplayEnvironment environment;
    for (const DisplayCase &c : cases) {
        SCOPED_TRACE(c.name);
        environment.set(c.environment);
        // A display that does not answer is asked again for the patience
        // given; a short one here, the ordinary one below.
        const DisplayCheck check(50ms);
        const std::optional<QString> &problem = check.problem();
        if (!c.problem) {
            EXPECT_FALSE(problem) << problem.value_or(QString()).toStdString();
            continue;
        }
        ASSERT_TRUE(problem);
        EXPECT_TRUE(problem->contains(QString::fromUtf8(c.problem))) << problem->toStdString();
    }
    // After the ordinary patience of about a second, a display that never
    // answers is still reported, by name.
    environment.set({{"DISPLAY", silentX11}});
    const DisplayCheck patient;
    ASSERT_TRUE(patient.problem());
    EXPECT_TRUE(patient.problem()->contains(QStringLiteral("\":97\" does not answer")))
        << patient.problem()->toStdString();
}

// Whether a new connection to the display is accepted, as the toolkit's own
// would be.
bool connectionAnswered()
{
    const redeem::os::BrokenPipeGuard quiet;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool answered = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answered;
}

// Another program that connects to the display and leaves over and over,
// until it is ended: a process of its own, since libxcb finds its
// authority file through libXau, whose name buffer is not made for two
// threads at once. It counts how its connections went where the test reads
// them.
class OtherProgram {
  public:
    OtherProgram()
    {
        void *shared =
            mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            throw std::runtime_error("no shared memory for the other program's counts");
        counts_ = new (shared) Counts;
        pid_ = fork();
        if (pid_ == 0) {
            for (;;) {
                (connectionAnswered() ? counts_->answered : counts_->refused)++;
                std::this_thread::sleep_for(1ms);
            }
        }
    }
    ~OtherProgram()
    {
        end();
        munmap(counts_, sizeof(Counts));
    }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    void end()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int answered() const { return counts_->answered; }
    int refused() const { return counts_->refused; }

  private:
    struct Counts {
        std::atomic<int> answered = 0;
        std::atomic<int> refused = 0;
    };
    Counts *counts_ = nullptr;
    pid_t pid_ = -1;
};

// An X server of the test's own that starts afresh each time its last client
// leaves, as xvfb-run's does, and refuses connections meanwhile; another
// program connects to it and leaves over and over while the window's check
// runs, each time leaving the server without clients.
TEST(DisplayCheck, DisplayThatStartsAfreshAnswersTheCheckAndTheToolkitAfterIt)
{
    const VirtualDisplay display(VirtualDisplay::Resets::WhenLastClientLeaves);
    if (!display.isUp())
        GTEST_SKIP() << "needs an X display of its own: " << display.why().toStdString();
    const ScopedVariable onDisplay("DISPLAY", display.name().toLocal8Bit());
    const ScopedVariable platform("QT_QPA_PLATFORM", "xcb");

    OtherProgram otherProgram;
    int refusedChecks = 0;
    int refusedAfterCheck = 0;
    // More patience than the window's own: on a loaded machine a server
    // starting afresh may take longer than a second, and what is checked
    // here is that the check waits it out, not for how long.
    for (int round = 0; round < 60; ++round) {
        const DisplayCheck check(std::chrono::seconds(10));
        if (check.problem()) {
            ++refusedChecks;
            continue;
        }
        // What the application object does next: open its own connection,
        // while the check's is still open.
        if (!connectionAnswered())
            ++refusedAfterCheck;
    }
    otherProgram.end();
    EXPECT_EQ(refusedChecks, 0);
    EXPECT_EQ(refusedAfterCheck, 0);
    // The other program did come and go (and, without clients left, the
    // server did start afresh: some of its own connections were refused).
    EXPECT_GT(otherProgram.answered(), 0);
    RecordProperty("otherProgramRefused", otherProgram.refused());
}

} // namespace
