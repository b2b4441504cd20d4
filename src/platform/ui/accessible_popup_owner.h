#pragma once

#include <QAccessibleWidget>

namespace redeem::ui {

// A control that drops a pop-up (a menu, a list) as assistive tools see it:
// the pop-up, while it is open, is the control's last child, since Qt lists a
// pop-up nowhere in the tree of its window; the control is expanded while it
// is open; and its show-menu and press actions open it.
class AccessiblePopupOwner : public QAccessibleWidget {
  public:
    AccessiblePopupOwner(QWidget *control, QAccessible::Role role) : QAccessibleWidget(control, role) {}

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

  protected:
    // The pop-up while it is open; none otherwise.
    virtual QWidget *openPopup() const = 0;
    // Opens the pop-up. It runs a loop of its own, so the tool that asked
    // gets its answer first.
    virtual void queuePopup() = 0;
    bool opensPopup(const QString &actionName) const;
};

} // namespace redeem::ui
