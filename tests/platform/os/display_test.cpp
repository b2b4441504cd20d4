// Whether the toolkit could open a screen, asked before its application
// object is made, since on a display it cannot open it aborts the process.

#include "platform/os/display.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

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
        const std::optional<QString> problem = redeem::os::displayProblem();
        if (!c.problem) {
            EXPECT_FALSE(problem) << problem.value_or(QString()).toStdString();
            continue;
        }
        ASSERT_TRUE(problem);
        EXPECT_TRUE(problem->contains(QString::fromUtf8(c.problem))) << problem->toStdString();
    }
}

} // namespace
