#include "platform/ui/menu_button.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>

namespace redeem::ui {
namespace {

// The button as assistive tools see it: a menu button whose one child,
// while the menu is open, is that menu with its items.
class AccessibleMenuButton : public QAccessibleWidget {
  public:
    explicit AccessibleMenuButton(MenuButton *button) : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

    MenuButton *button() const { return static_cast<MenuButton *>(widget()); }

    QMenu *openMenu() const
    {
        QMenu *menu = button()->menu();
        return menu && menu->isVisible() ? menu : nullptr;
    }

    int childCount() const override { return openMenu() ? 1 : 0; }

    QAccessibleInterface *child(int index) const override
    {
        QMenu *menu = openMenu();
        return menu && index == 0 ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        QMenu *menu = openMenu();
        return menu && child && child->object() == menu ? 0 : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.expanded = openMenu() != nullptr;
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString &actionName) override
    {
        if (actionName != showMenuAction() && actionName != pressAction())
            return QAccessibleWidget::doAction(actionName);
        // The menu runs a loop of its own; the tool that asked gets its
        // answer first.
        QMetaObject::invokeMethod(button(), &QToolButton::showMenu, Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        if ((actionName != showMenuAction() && actionName != pressAction()) || button()->menuShortcut().isEmpty())
            return QAccessibleWidget::keyBindingsForAction(actionName);
        return {button()->menuShortcut().toString(QKeySequence::NativeText)};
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
