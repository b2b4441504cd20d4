#pragma once

#include <QString>

#include <optional>

namespace redeem::os {

// Why the toolkit could not open a screen if its application object were
// made now, or nothing when it can. The toolkit aborts the whole process
// when none of its platforms opens, so this follows its choice of platform
// (QT_QPA_PLATFORM, else the session type, else X11) and asks each display
// it would try whether it answers. Platforms with nothing to ask (offscreen,
// for instance) count as usable.
std::optional<QString> displayProblem();

} // namespace redeem::os
