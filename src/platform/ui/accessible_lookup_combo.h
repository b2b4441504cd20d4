#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace redeem::ui {

// The lookup combo as assistive tools see it: named by its caption (the
// toolkit names a combo box by its current text on this platform, so that
// its label would never be read), with the typed code as its value and the
// list, while it is dropped down, as a child. A factory for
// QAccessible::installFactory.
QAccessibleInterface *accessibleLookupCombo(const QString &className, QObject *object);

} // namespace redeem::ui
