#include "platform/ui/accessible_lookup_combo.h"

#include "platform/ui/data_lookup_combo.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace redeem::ui {
namespace {

class AccessibleLookupCombo : public QAccessibleWidget {
  public:
    explicit AccessibleLookupCombo(DataLookupCombo *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    DataLookupCombo *combo() const { return static_cast<DataLookupCombo *>(widget()); }

    // The list's window, while the list is dropped down.
    QAbstractItemView *openList() const
    {
        QAbstractItemView *list = combo()->view();
        return list && list->window()->isVisible() ? list : nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return combo()->currentText();
        if (kind == QAccessible::Name && !combo()->accessibleName().isEmpty())
            return combo()->accessibleName();
        if (kind == QAccessible::Name)
            return combo()->currentText();
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return QAccessibleWidget::childCount() + (openList() ? 1 : 0); }

    QAccessibleInterface *child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        QAbstractItemView *list = openList();
        return list && index == own ? QAccessible::queryAccessibleInterface(list) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        QAbstractItemView *list = openList();
        if (list && child && child->object() == list)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.hasPopup = true;
        state.expanded = openList() != nullptr;
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString &actionName) override
    {
        if (actionName != showMenuAction() && actionName != pressAction())
            return QAccessibleWidget::doAction(actionName);
        // The list runs a loop of its own; the tool that asked gets its
        // answer first.
        QMetaObject::invokeMethod(combo(), &DataLookupCombo::showPopup, Qt::QueuedConnection);
    }
};

} // namespace

QAccessibleInterface *accessibleLookupCombo(const QString &className, QObject *object)
{
    if (className == QLatin1String(DataLookupCombo::staticMetaObject.className()))
        return new AccessibleLookupCombo(static_cast<DataLookupCombo *>(object));
    return nullptr;
}

} // namespace redeem::ui
