#pragma once

#include <QString>

namespace redeem::os {

// Whether a top-level window of any program, of any window class, bears
// exactly the title `title` on the display named by DISPLAY. Only X11 lets a
// program list other programs' windows; without an X display that answers
// (Wayland alone, no display at all) no such window is ever found.
bool topLevelWindowExists(const QString &title);

} // namespace redeem::os
