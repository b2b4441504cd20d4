// The module's one exported entry: builds the cashing window, runs it
// modally, destroys it and reports how it ended. No error ever reaches the
// host.

#include "cashing/tformredeem.h"
#include "hostfiles/connection_definitions.h"
#include "module/application_scope.h"
#include "platform/error.h"
#include "platform/os/display.h"
#include "platform/os/host_directory.h"
#include "platform/ui/qt_message_boxes.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

// The sign-in values live from the loading of the library to its unloading
// and are shared by every window it builds.
redeem::hostfiles::SignInValues moduleSignIn;

constexpr const char *connectionDefinitionName = "Orbis";

int32_t runWindow(redeem::ui::MessageBoxes &boxes)
{
    using namespace redeem;
    const QString hostDirectory = os::hostDirectory();
    std::unique_ptr<cashing::TFormRedeem> window;
    try {
        const hostfiles::ConnectionDefinitions definitions(hostDirectory +
                                                           hostfiles::ConnectionDefinitions::fileName);
        window = std::make_unique<cashing::TFormRedeem>(cashing::RedeemEnvironment{
            hostDirectory,
            [definitions] { return definitions.lookup(QString::fromLatin1(connectionDefinitionName)); },
            boxes,
            moduleSignIn,
        });
    } catch (const Error &e) {
        boxes.error(nullptr, e.message());
        return 0;
    }
    window->runFormCreate();
    const int result = window->exec();
    window.reset();
    return result == QDialog::Accepted ? -1 : 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t ShowForm(void)
{
    // A host without Qt and without a display that answers: the toolkit
    // would abort the whole host, so the window is not built and the host
    // learns it on stderr.
    if (!QCoreApplication::instance()) {
        if (const std::optional<QString> problem = redeem::os::displayProblem()) {
            std::fputs(QStringLiteral("Redeem: %1\n").arg(*problem).toLocal8Bit().constData(), stderr);
            return 0;
        }
    }
    try {
        redeem::module::ApplicationScope application;
        redeem::ui::QtMessageBoxes boxes;
        try {
            return runWindow(boxes);
        } catch (const std::exception &e) {
            boxes.error(nullptr, QString::fromLocal8Bit(e.what()));
        }
    } catch (...) {
        // Nothing may cross into a host that knows nothing of C++ exceptions.
    }
    return 0;
}
