#include "platform/ui/accessible_named_combo.h"

#include "platform/ui/accessible_popup_owner.h"
#include "platform/ui/named_combo_box.h"

#include <QAbstractItemView>
#include <QAccessible>

namespace redeem::ui {
namespace {

// Its text, read-only, is the current choice: the bridge to assistive
// tools gives a combo box's value by no other means than its name, which
// is its label here, and the closed list of a combo box that takes no
// typing lists nothing.
class AccessibleNamedCombo : public AccessiblePopupOwner, public QAccessibleTextInterface {
  public:
    explicit AccessibleNamedCombo(NamedComboBox *combo) : AccessiblePopupOwner(combo, QAccessible::ComboBox)
    {
    }

    NamedComboBox *combo() const { return static_cast<NamedComboBox *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return AccessiblePopupOwner::interface_cast(type);
    }

    QString text(int start, int end) const override { return combo()->currentText().mid(start, end - start); }
    int characterCount() const override { return int(combo()->currentText().size()); }
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        return {};
    }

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
