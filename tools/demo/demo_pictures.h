#pragma once

#include <QString>

namespace redeem::demo {

// Draws the three tick-column pictures (ticked, unticked, cell background)
// and writes them as bitmaps into `dir`.
void writeTickPictures(const QString &dir);

} // namespace redeem::demo
