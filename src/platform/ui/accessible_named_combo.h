#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace redeem::ui {

// A NamedComboBox as assistive tools see it: named by its label (the
// toolkit names a combo box by its current text on this platform, so that
// its label would never be read), with its current text as its value and
// the list, while it is dropped down, as a child. A factory for
// QAccessible::installFactory.
QAccessibleInterface *accessibleNamedCombo(const QString &className, QObject *object);

} // namespace redeem::ui
