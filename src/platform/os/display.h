#pragma once

namespace redeem::os {

// Whether the toolkit can have a screen to show windows on: an X11 or
// Wayland display, or a platform named explicitly (offscreen, for instance).
// Without one, creating the application object would abort the process.
bool displayAvailable();

} // namespace redeem::os
