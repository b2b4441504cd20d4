#pragma once

#include <QKeySequence>
#include <QToolButton>

class QAction;

namespace redeem::ui {

// A flat button that drops a pop-up menu, also from a key of the window.
// Screen readers find the open menu and its items under the button: Qt
// lists a pop-up menu nowhere in the tree of its application, so a reader
// walking the window would never meet it.
class MenuButton : public QToolButton {
    Q_OBJECT

  public:
    explicit MenuButton(QWidget *parent = nullptr);

    // Opens the menu whatever control of the window has the focus.
    void setMenuShortcut(const QKeySequence &keys);
    QKeySequence menuShortcut() const;

  private:
    QAction *shortcut_ = nullptr;
};

} // namespace redeem::ui
