// The module's one exported entry: builds the cashing window, runs it
// modally, destroys it and reports how it ended. No error ever reaches the
// host, and a signal asking the host to end closes the window first.

#include "cashing/diagnostic_boxes.h"
#include "cashing/tformredeem.h"
#include "hostfiles/connection_definitions.h"
#include "module/application_scope.h"
#include "module/call_window_closer.h"
#include "platform/error.h"
#include "platform/os/deferred_signals.h"
#include "platform/os/host_directory.h"
#include "platform/os/host_signal_actions.h"
#include "platform/os/termination_signals.h"
#include "platform/ui/qt_message_boxes.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

using namespace redeem;

// The sign-in values live from the loading of the library to its unloading
// and are shared by every window it builds.
hostfiles::SignInValues moduleSignIn;

// What the host has the signals asking it to end do, seen before the
// database engine first put its own handlers in.
os::HostSignalActions hostSignals;

constexpr const char *connectionDefinitionName = "Orbis";

struct RunEnd {
    int32_t result = 0;
    int signal = 0; // that asked the host to end during the run, 0 for none
};

std::unique_ptr<cashing::TFormRedeem> buildWindow(ui::MessageBoxes &boxes)
{
    const QString hostDirectory = os::hostDirectory();
    const hostfiles::ConnectionDefinitions definitions(hostDirectory +
                                                       hostfiles::ConnectionDefinitions::fileName);
    return std::make_unique<cashing::TFormRedeem>(cashing::RedeemEnvironment{
        hostDirectory,
        [definitions] { return definitions.lookup(QString::fromLatin1(connectionDefinitionName)); },
        boxes,
        moduleSignIn,
    });
}

// Who, doing what, before the window is there to say: opening it.
cashing::DiagnosticBoxes::Context openingContext()
{
    return {moduleSignIn.currentUserId, QStringLiteral("開啟視窗"), QString()};
}

RunEnd runWindow(cashing::DiagnosticBoxes &boxes, os::DeferredSignals &deferred)
{
    module::CallWindowCloser closer;
    std::unique_ptr<cashing::TFormRedeem> window;
    QString failure;
    Diagnosis diagnosis;
    try {
        window = buildWindow(boxes);
    } catch (const Error &e) {
        failure = e.message();
        diagnosis = e.diagnosis();
    }
    // Taken over only now that the window's connection is open: the engine
    // puts its handlers in at its first attach and must find the host's
    // there, never ours, which go when the call ends.
    os::TerminationSignals askingToEnd(hostSignals.notIgnored(), [&closer] { closer.closeAll(); });
    deferred.release();

    RunEnd end;
    if (window) {
        boxes.setContext([&window] {
            const QString operation = window->currentOperation();
            return cashing::DiagnosticBoxes::Context{moduleSignIn.currentUserId,
                                                     operation.isEmpty() ? window->windowTitle() : operation,
                                                     window->currentDocumentNumber()};
        });
        window->runFormCreate();
        end.result = window->exec() == QDialog::Accepted ? -1 : 0;
        boxes.setContext(openingContext);
        window.reset();
    } else {
        boxes.errorWithDetails(nullptr, failure, diagnosis);
    }
    end.signal = askingToEnd.restore();
    return end;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t ShowForm(void)
{
    RunEnd end;
    try {
        // The toolkit would abort the whole host: the host learns it on stderr.
        if (const std::optional<QString> problem = module::ApplicationScope::problem()) {
            std::fputs(QStringLiteral("Redeem: %1\n").arg(*problem).toLocal8Bit().constData(), stderr);
            return 0;
        }
        hostSignals.callStarting();
        {
            // A signal while the window is being built waits for the window.
            os::DeferredSignals deferred(hostSignals.notIgnored());
            module::ApplicationScope application;
            ui::QtMessageBoxes shown;
            cashing::DiagnosticBoxes boxes(shown, hostfiles::DiagnosticLog::inHostDirectory(),
                                           openingContext);
            try {
                end = runWindow(boxes, deferred);
            } catch (const std::exception &e) {
                boxes.error(nullptr, QString::fromLocal8Bit(e.what()));
            }
        }
        hostSignals.callEnded();
    } catch (...) {
        // Nothing may cross into a host that knows nothing of C++ exceptions.
    }
    // The window is closed and its connections are gone: the host now ends,
    // or handles the signal, as it would have without the window.
    if (end.signal)
        hostSignals.deliver(end.signal);
    return end.result;
}
