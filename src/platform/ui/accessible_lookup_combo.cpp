/*
 * Describes a lookup combo to assistive tools and supplies the factory that creates the
 * description. The base class asks openPopup() for the list when it reports children and the
 * expanded state, and calls queuePopup() when a tool asks for the list to open.
 */
#include "platform/ui/accessible_lookup_combo.h"

#include "platform/ui/accessible_popup_owner.h"
#include "platform/ui/data_lookup_combo.h"

#include <QAbstractItemView>
#include <QAccessible>

namespace redeem::ui {
namespace {

class AccessibleLookupCombo : public AccessiblePopupOwner {
  public:
    explicit AccessibleLookupCombo(DataLookupCombo *combo) : AccessiblePopupOwner(combo, QAccessible::ComboBox) {}

    DataLookupCombo *combo() const { return static_cast<DataLookupCombo *>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return combo()->currentText();
        if (kind == QAccessible::Name && !combo()->accessibleName().isEmpty())
            return combo()->accessibleName();
        // Without an accessible name the current text serves as the name too, so the control is
        // not left nameless.
        if (kind == QAccessible::Name)
            return combo()->currentText();
        return AccessiblePopupOwner::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = AccessiblePopupOwner::state();
        state.editable = true;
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
        // Queued on the combo itself, so the call is dropped if the combo is destroyed before the
        // event loop reaches it.
        QMetaObject::invokeMethod(combo(), &DataLookupCombo::showPopup, Qt::QueuedConnection);
    }
};

} // namespace

// Null for other classes lets Qt go on looking elsewhere; the name match is what makes the cast
// below valid.
QAccessibleInterface *accessibleLookupCombo(const QString &className, QObject *object)
{
    if (className == QLatin1String(DataLookupCombo::staticMetaObject.className()))
        return new AccessibleLookupCombo(static_cast<DataLookupCombo *>(object));
    return nullptr;
}

} // namespace redeem::ui
