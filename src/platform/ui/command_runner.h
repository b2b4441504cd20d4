#pragma once

#include <functional>

namespace redeem::ui {

// Runs a command that starts in a bound control (a row picked in a grid,
// text typed into an edit) and reports its failure, as the window's command
// guard does; returns whether the command ran to its end.
using CommandRunner = std::function<bool(const std::function<void()> &)>;

// The runner of a control that was given none: a failure is logged, so that
// no exception crosses Qt's event loop.
bool runLoggingFailures(const std::function<void()> &command);

} // namespace redeem::ui
