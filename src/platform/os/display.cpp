/*
 * Goes through the platform names in order and stops at the first whose probe reports no problem,
 * which leaves problem_ empty. The Wayland probe is a bare socket connect, closed again at once;
 * the X11 probe sets up a whole xcb connection, repeats it until a deadline and leaves the one
 * that worked in held_. If no name passes, the problem of the first one is kept. This happens in
 * the constructor, which blocks meanwhile.
 */
#include "platform/os/display.h"

#include "platform/os/broken_pipe_guard.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstring>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace redeem::os {
namespace {

const QString noDisplay = QStringLiteral("no display to show the window on: set DISPLAY or WAYLAND_DISPLAY, "
                                         "or QT_QPA_PLATFORM (for instance QT_QPA_PLATFORM=offscreen)");

// The platforms in the order the toolkit tries them.
QList<QByteArray> platformsTried()
{
    // An empty variable counts as unset. "wayland;xcb" gives two entries, tried from left to
    // right.
    const QByteArray named = qgetenv("QT_QPA_PLATFORM");
    if (!named.isEmpty())
        return named.split(';');
    QList<QByteArray> platforms;
    if (qgetenv("XDG_SESSION_TYPE") == "wayland")
        platforms << "wayland";
    platforms << "xcb";
    return platforms;
}

std::optional<QString> waylandProblem()
{
    const QByteArray name =
        qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0")).toLocal8Bit();
    // With XDG_RUNTIME_DIR=/run/user/1000 and WAYLAND_DISPLAY unset this is
    // /run/user/1000/wayland-0; a name starting with '/' is taken as the whole path.
    const QByteArray path = name.startsWith('/') ? name : qgetenv("XDG_RUNTIME_DIR") + '/' + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bool answered = false;
    // Strictly shorter, so that a zero byte of the cleared address still ends the path. A longer
    // path is reported as not answering, without a socket being made.
    if (size_t(path.size()) < sizeof address.sun_path) {
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        answered = socket >= 0 &&
                   ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        if (socket >= 0)
            ::close(socket);
    }
    if (answered)
        return std::nullopt;
    return QStringLiteral("the Wayland display \"%1\" does not answer: no window can be shown")
        .arg(QString::fromLocal8Bit(path));
}

// Between two questions to a refusing X display.
constexpr std::chrono::milliseconds retryPause{20};

} // namespace

DisplayCheck::DisplayCheck(std::chrono::milliseconds patience)
{
    std::optional<QString> firstProblem;
    for (const QByteArray &entry : platformsTried()) {
        // Options after ':' and letter case play no part in the choice: " XCB:opt" is compared as
        // "xcb".
        const QByteArray platform = entry.split(':').first().trimmed().toLower();
        std::optional<QString> problem;
        if (platform == "xcb")
            problem = x11Problem(patience);
        else if (platform.startsWith("wayland"))
            problem = waylandProblem();
        // A platform with no probe also ends the search here, its problem still being empty.
        // Failures of earlier entries are dropped with firstProblem.
        if (!problem)
            return;
        if (!firstProblem)
            firstProblem = problem;
    }
    problem_ = firstProblem;
}

DisplayCheck::~DisplayCheck()
{
    if (held_)
        xcb_disconnect(held_);
}

std::optional<QString> DisplayCheck::x11Problem(std::chrono::milliseconds patience)
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return noDisplay;
    // The deadline is looked at after an attempt, so even a patience of zero asks the server once.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // A server starting afresh may close the connection while it is
        // being set up.
        const BrokenPipeGuard quiet;
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        const int error = xcb_connection_has_error(connection);
        if (error == 0) {
            // Ownership passes to the object here. The constructor returns on this success, so
            // held_ is set at most once.
            held_ = connection;
            return std::nullopt;
        }
        // xcb hands back a connection object even when connecting failed, and that too must be
        // released before the next attempt.
        xcb_disconnect(connection);
        // A name that does not parse stays so; anything else may be a
        // server starting afresh.
        if (error == XCB_CONN_CLOSED_PARSE_ERR || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(retryPause);
    }
    return QStringLiteral("the X display \"%1\" does not answer: no window can be shown")
        .arg(QString::fromLocal8Bit(display));
}

} // namespace redeem::os
