/*
 * Adds an open pop-up to a widget's accessible children and turns two actions into a request to
 * open it. The count, the lookup by index and the reverse lookup each ask openPopup() afresh and
 * must agree on the pop-up's place.
 */
#include "platform/ui/accessible_popup_owner.h"

#include <QAccessible>
#include <QWidget>

namespace redeem::ui {

int AccessiblePopupOwner::childCount() const
{
    return QAccessibleWidget::childCount() + (openPopup() ? 1 : 0);
}

QAccessibleInterface *AccessiblePopupOwner::child(int index) const
{
    // The pop-up comes right after the widget's own children: with two of those it has index 2,
    // and the count is 3.
    const int own = QAccessibleWidget::childCount();
    if (index < own)
        return QAccessibleWidget::child(index);
    QWidget *popup = openPopup();
    return popup && index == own ? QAccessible::queryAccessibleInterface(popup) : nullptr;
}

int AccessiblePopupOwner::indexOfChild(const QAccessibleInterface *child) const
{
    QWidget *popup = openPopup();
    if (popup && child && child->object() == popup)
        return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(child);
}

QAccessible::State AccessiblePopupOwner::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.hasPopup = true;
    state.expanded = openPopup() != nullptr;
    state.collapsed = !state.expanded;
    return state;
}

QStringList AccessiblePopupOwner::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

void AccessiblePopupOwner::doAction(const QString &actionName)
{
    // Opening is only queued, so the state can still read collapsed when this returns.
    if (opensPopup(actionName))
        queuePopup();
    else
        QAccessibleWidget::doAction(actionName);
}

bool AccessiblePopupOwner::opensPopup(const QString &actionName) const
{
    return actionName == showMenuAction() || actionName == pressAction();
}

} // namespace redeem::ui
