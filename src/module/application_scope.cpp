#include "module/application_scope.h"

#include "platform/os/display.h"

namespace redeem::module {
namespace {
// QApplication keeps references to its arguments for its whole life.
int argumentCount = 1;
char programName[] = "Redeem";
char *arguments[] = {programName, nullptr};

// The X connection that answered the last check, kept open until the
// application object has opened its own: an X server whose last client
// leaves starts afresh and drops new connections meanwhile, and the toolkit
// aborts the whole host on a connection dropped so.
std::unique_ptr<os::DisplayCheck> &answeredCheck()
{
    static std::unique_ptr<os::DisplayCheck> check;
    return check;
}
} // namespace

std::optional<QString> ApplicationScope::problem()
{
    const QCoreApplication *host = QCoreApplication::instance();
    if (!host) {
        auto check = std::make_unique<os::DisplayCheck>();
        std::optional<QString> problem = check->problem();
        answeredCheck() = problem ? nullptr : std::move(check);
        return problem;
    }
    if (!qobject_cast<const QApplication *>(host))
        return QStringLiteral("the host's Qt application object is a %1, not a QApplication: "
                              "no window can be shown")
            .arg(QString::fromLatin1(host->metaObject()->className()));
    return std::nullopt;
}

ApplicationScope::ApplicationScope()
{
    if (!QCoreApplication::instance()) {
        // Asked here too when the caller did not ask first, so the
        // application object never connects without a connection held.
        if (!answeredCheck())
            answeredCheck() = std::make_unique<os::DisplayCheck>();
        owned_ = std::make_unique<QApplication>(argumentCount, arguments);
        answeredCheck().reset();
        return;
    }
    // A host with no visible window of its own would otherwise see its event
    // loop end when the module's last window (or box) closes.
    hostQuitsOnLastWindow_ = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

ApplicationScope::~ApplicationScope()
{
    if (!owned_)
        QGuiApplication::setQuitOnLastWindowClosed(hostQuitsOnLastWindow_);
}

} // namespace redeem::module
