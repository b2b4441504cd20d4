/*
 * Runs a command and turns a caught exception into false, logging its message unless it is a
 * SilentAbort.
 */
#include "platform/ui/command_runner.h"

#include "platform/error.h"

#include <QtDebug>

namespace redeem::ui {

bool runLoggingFailures(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const SilentAbort &) {
    } catch (const Error &e) {
        qWarning().noquote() << e.message();
    } catch (const std::exception &e) {
        qWarning() << e.what();
    }
    return false;
}

} // namespace redeem::ui
