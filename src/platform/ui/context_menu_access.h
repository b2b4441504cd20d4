#pragma once

#include <functional>

class QMenu;
class QWidget;

namespace redeem::ui {

// Lets assistive tools read and press the context menu that Qt builds from
// `control`'s own actions (Qt::ActionsContextMenu). Qt lists a pop-up
// nowhere in the tree of its window, and a control such as a grid has an
// interface of Qt's own that cannot be given one more child, so the open
// menu is the last child of the control's window. Call it before the
// window is shown: the window's interface is made when it is first asked
// for.
void showContextMenuToAssistiveTools(QWidget *control);

// The context menu of `control` while it is open; none otherwise.
QMenu *openContextMenu(const QWidget *control);

// Runs the command of an item of `control`'s context menu. A click closes
// the menu before the item triggers; an assistive tool presses the item of
// the open menu, which then closes first, and the command runs once the
// menu's own loop has ended, so that the tool gets its answer at once and a
// dialog the command opens is not left under the menu.
void runAfterContextMenu(QWidget *control, std::function<void()> command);

} // namespace redeem::ui
