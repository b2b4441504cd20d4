#include "platform/os/display.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstring>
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
    const QByteArray named = qgetenv("QT_QPA_PLATFORM");
    if (!named.isEmpty())
        return named.split(';');
    QList<QByteArray> platforms;
    if (qgetenv("XDG_SESSION_TYPE") == "wayland")
        platforms << "wayland";
    platforms << "xcb";
    return platforms;
}

std::optional<QString> x11Problem()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return noDisplay;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool answered = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (answered)
        return std::nullopt;
    return QStringLiteral("the X display \"%1\" does not answer: no window can be shown")
        .arg(QString::fromLocal8Bit(display));
}

std::optional<QString> waylandProblem()
{
    const QByteArray name =
        qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0")).toLocal8Bit();
    const QByteArray path = name.startsWith('/') ? name : qgetenv("XDG_RUNTIME_DIR") + '/' + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bool answered = false;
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

} // namespace

std::optional<QString> displayProblem()
{
    std::optional<QString> firstProblem;
    for (const QByteArray &entry : platformsTried()) {
        const QByteArray platform = entry.split(':').first().trimmed().toLower();
        std::optional<QString> problem;
        if (platform == "xcb")
            problem = x11Problem();
        else if (platform.startsWith("wayland"))
            problem = waylandProblem();
        if (!problem)
            return std::nullopt;
        if (!firstProblem)
            firstProblem = problem;
    }
    return firstProblem;
}

} // namespace redeem::os
