#include "module/application_scope.h"

#include "platform/os/display.h"

namespace redeem::module {
namespace {
// QApplication keeps references to its arguments for its whole life.
int argumentCount = 1;
char programName[] = "Redeem";
char *arguments[] = {programName, nullptr};
} // namespace

std::optional<QString> ApplicationScope::problem()
{
    const QCoreApplication *host = QCoreApplication::instance();
    if (!host)
        return os::displayProblem();
    if (!qobject_cast<const QApplication *>(host))
        return QStringLiteral("the host's Qt application object is a %1, not a QApplication: "
                              "no window can be shown")
            .arg(QString::fromLatin1(host->metaObject()->className()));
    return std::nullopt;
}

ApplicationScope::ApplicationScope()
{
    if (!QCoreApplication::instance()) {
        owned_ = std::make_unique<QApplication>(argumentCount, arguments);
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
