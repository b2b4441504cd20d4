#include "platform/ui/accessible_named_combo.h"

#include "platform/ui/accessible_popup_owner.h"
#include "platform/ui/named_combo_box.h"

#include <QAbstractItemView>
#include <QAccessible>

namespace redeem::ui {
namespace {

class AccessibleNamedCombo : public AccessiblePopupOwner {
  public:
    explicit AccessibleNamedCombo(NamedComboBox *combo) : AccessiblePopupOwner(combo, QAccessible::ComboBox)
    {
    }

    NamedComboBox *combo() const { return static_cast<NamedComboBox *>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return combo()->currentText();
        if (kind == QAccessible::Name && !combo()->accessibleName().isEmpty())
            return combo()->accessibleName();
        if (kind == QAccessible::Name)
            return combo()->currentText();
        return AccessiblePopupOwner::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = AccessiblePopupOwner::state();
        state.editable = combo()->isEditable();
        return state;
    }

  protected:
    // The list, while it is dropped down.
    QWidget *openPopup() const override
    {
        QAbstractItemView *list = combo()->view();
        return list && list->window()->isVisible() ? list : nullptr;
    }

    void queuePopup() override
    {
        // Through the pointer the combo's own showPopup runs, as after a
        // click on its arrow.
        QMetaObject::invokeMethod(combo(), &QComboBox::showPopup, Qt::QueuedConnection);
    }
};

} // namespace

QAccessibleInterface *accessibleNamedCombo(const QString &className, QObject *object)
{
    if (className == QLatin1String(NamedComboBox::staticMetaObject.className()))
        return new AccessibleNamedCombo(static_cast<NamedComboBox *>(object));
    return nullptr;
}

} // namespace redeem::ui
