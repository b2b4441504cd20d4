#include "platform/ui/named_combo_box.h"

#include "platform/ui/accessible_named_combo.h"

#include <QAccessible>

namespace redeem::ui {

NamedComboBox::NamedComboBox(QWidget *parent) : QComboBox(parent)
{
    // Installing the same factory again changes nothing.
    QAccessible::installFactory(accessibleNamedCombo);
}

} // namespace redeem::ui
