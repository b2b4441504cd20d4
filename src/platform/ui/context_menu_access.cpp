#include "platform/ui/context_menu_access.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QTimer>

namespace redeem::ui {
namespace {

// Marks a window whose controls' context menus its interface lists, and a
// control whose context menu is listed.
constexpr char listsContextMenus[] = "redeemListsContextMenus";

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
        if (!control || control->window() != widget() || !control->property(listsContextMenus).toBool())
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

// Forgets the interfaces Qt made for the items of the control's last
// context menu. Qt builds a new menu each time and keeps an item's
// interface for as long as its action lives, but that interface knows the
// item by the menu it was first shown in: once that menu is gone, a tool
// would find the items of the next menu without a place or a parent.
class StaleItemForgetter : public QObject {
  public:
    explicit StaleItemForgetter(QWidget *control) : QObject(control), control_(control) {}

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ContextMenu)
            forgetStaleItems();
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
    control->setProperty(listsContextMenus, true);
    control->window()->setProperty(listsContextMenus, true);
    auto *forgetter = new StaleItemForgetter(control);
    control->installEventFilter(forgetter);
    // A scroll area's view gets the mouse's request for the menu.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(control))
        area->viewport()->installEventFilter(forgetter);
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
