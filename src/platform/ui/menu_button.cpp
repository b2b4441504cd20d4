#include "platform/ui/menu_button.h"

#include "platform/ui/accessible_popup_owner.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>

namespace redeem::ui {
namespace {

// The button as assistive tools see it: a menu button whose one child,
// while the menu is open, is that menu with its items.
class AccessibleMenuButton : public AccessiblePopupOwner {
  public:
    explicit AccessibleMenuButton(MenuButton *button) : AccessiblePopupOwner(button, QAccessible::ButtonMenu) {}

    MenuButton *button() const { return static_cast<MenuButton *>(widget()); }

    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        if (!opensPopup(actionName) || button()->menuShortcut().isEmpty())
            return AccessiblePopupOwner::keyBindingsForAction(actionName);
        return {button()->menuShortcut().toString(QKeySequence::NativeText)};
    }

  protected:
    QWidget *openPopup() const override
    {
        QMenu *menu = button()->menu();
        return menu && menu->isVisible() ? menu : nullptr;
    }

    void queuePopup() override
    {
        QMetaObject::invokeMethod(button(), &QToolButton::showMenu, Qt::QueuedConnection);
    }
};

QAccessibleInterface *accessibleMenuButton(const QString &className, QObject *object)
{
    if (className == QLatin1String(MenuButton::staticMetaObject.className()))
        return new AccessibleMenuButton(static_cast<MenuButton *>(object));
    return nullptr;
}

} // namespace

MenuButton::MenuButton(QWidget *parent) : QToolButton(parent)
{
    // Installing the same factory again changes nothing.
    QAccessible::installFactory(accessibleMenuButton);
    setPopupMode(QToolButton::InstantPopup);
}

void MenuButton::setMenuShortcut(const QKeySequence &keys)
{
    if (!shortcut_) {
        shortcut_ = new QAction(this);
        shortcut_->setShortcutContext(Qt::WindowShortcut);
        connect(shortcut_, &QAction::triggered, this, &QToolButton::showMenu);
        // On the window: a tool button's own actions would join its menu.
        window()->addAction(shortcut_);
    }
    shortcut_->setShortcut(keys);
}

QKeySequence MenuButton::menuShortcut() const
{
    return shortcut_ ? shortcut_->shortcut() : QKeySequence();
}

} // namespace redeem::ui
