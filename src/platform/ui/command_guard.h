#pragma once

#include "platform/error.h"
#include "platform/ui/message_boxes.h"

#include <exception>
#include <utility>

namespace redeem::ui {

// Runs one command that came from the event loop (a click, a key, a timer)
// so that no exception ever crosses Qt's event loop: a silent abort ends the
// command quietly, any other error is shown in the error box. Returns whether
// the command ran to its end.
template <typename Command> bool runGuarded(MessageBoxes &boxes, QWidget *parent, Command &&command)
{
    try {
        std::forward<Command>(command)();
        return true;
    } catch (const SilentAbort &) {
    } catch (const Error &e) {
        boxes.errorWithDetails(parent, e.message(), e.diagnosis());
    } catch (const std::exception &e) {
        boxes.errorWithDetails(parent, QString::fromLocal8Bit(e.what()), diagnosisOf(e));
    }
    return false;
}

} // namespace redeem::ui
