#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace redeem::framework {

// The look of the suite's windows: one style sheet for the window and every
// box and dialog it opens, and the window font.
QString skinStyleSheet();

// "MS Sans Serif" 8 pt, falling back to what the system has; Chinese text
// takes a Ming face when one is installed.
QFont skinFont();

// Gives a window the font and the style sheet; its children and the dialogs
// it parents inherit both.
void applySkin(QWidget *window);

} // namespace redeem::framework
