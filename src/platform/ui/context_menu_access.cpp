#include "platform/ui/context_menu_access.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace redeem::ui {
namespace {

// Marks a window whose interface lists its controls' context menus.
constexpr char listsContextMenus[] = "redeemListsContextMenus";
// Marks a control whose context menu is listed: only a menu that Qt builds
// from the control's actions, never one of the window's own menus that a
// button of its drops, which that button lists.
constexpr char contextMenuListed[] = "redeemContextMenuListed";

// A window as assistive tools see it, with the open context menu of one of
// its marked controls as its last child.
class AccessibleMenuWindow : public QAccessibleWidget {
  public:
    explicit AccessibleMenuWindow(QWidget *window)
        : QAccessibleWidget(window,
                            qobject_cast<QDialog *>(window) ? QAccessible::Dialog : QAccessible::Window)
    {
    }

    int childCount() const override { return QAccessibleWidget::childCount() + (openMenu() ? 1 : 0); }

    QAccessibleInterface *child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        QMenu *menu = openMenu();
        return menu && index == own ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        QMenu *menu = openMenu();
        if (menu && child && child->object() == menu)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

  private:
    QMenu *openMenu() const
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QWidget *control = menu ? menu->parentWidget() : nullptr;
        if (!control || control->window() != widget() || !control->property(contextMenuListed).toBool())
            return nullptr;
        return openContextMenu(control);
    }
};

QAccessibleInterface *accessibleMenuWindow(const QString &, QObject *object)
{
    auto *window = qobject_cast<QWidget *>(object);
    if (window && window->isWindow() && window->property(listsContextMenus).toBool())
        return new AccessibleMenuWindow(window);
    return nullptr;
}

// Readies the control's context menu for assistive tools, as Qt builds it
// anew at each request. It forgets the interfaces Qt made for the items of
// the last menu: Qt keeps an item's interface for as long as its action
// lives, but that interface knows the item by the menu it was first shown
// in, and once that menu is gone a tool would find the items of the next
// menu without a place or a parent. And it names the menu after its
// control, where Qt leaves it unnamed.
class ContextMenuWatcher : public QObject {
  public:
    explicit ContextMenuWatcher(QWidget *control) : QObject(control), control_(control) {}

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Shift+F10 opens the menu as the menu key does, where keyboard
        // users of other systems look for it.
        if (event->type() == QEvent::KeyPress && watched == control_) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
                const QPoint at = control_->rect().center();
                QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, control_->mapToGlobal(at));
                QCoreApplication::sendEvent(control_, &menu);
                return true;
            }
        }
        if (event->type() == QEvent::ContextMenu)
            forgetStaleItems();
        if (event->type() == QEvent::ChildPolished && watched == control_) {
            auto *menu = qobject_cast<QMenu *>(static_cast<QChildEvent *>(event)->child());
            if (menu && menu->accessibleName().isEmpty())
                menu->setAccessibleName(control_->accessibleName());
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void forgetStaleItems() const
    {
        for (QAction *action : control_->actions()) {
            QAccessibleInterface *item = QAccessible::queryAccessibleInterface(action);
            if (item && !item->isValid())
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(item));
        }
    }

    QWidget *control_;
};

} // namespace

void showContextMenuToAssistiveTools(QWidget *control)
{
    // Installing the same factory again changes nothing.
    QAccessible::installFactory(accessibleMenuWindow);
    control->setProperty(contextMenuListed, true);
    control->window()->setProperty(listsContextMenus, true);
    auto *watcher = new ContextMenuWatcher(control);
    control->installEventFilter(watcher);
    // A scroll area's view gets the mouse's request for the menu.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(control))
        area->viewport()->installEventFilter(watcher);
}

QMenu *openContextMenu(const QWidget *control)
{
    for (QMenu *menu : control->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        if (menu->isVisible())
            return menu;
    return nullptr;
}

void runAfterContextMenu(QWidget *control, std::function<void()> command)
{
    QMenu *menu = openContextMenu(control);
    if (!menu) {
        command();
        return;
    }
    menu->close();
    QTimer::singleShot(0, control, std::move(command));
}

} // namespace redeem::ui
