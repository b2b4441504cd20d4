#pragma once

#include <QObject>

namespace redeem::ui {

// Turns every turn of the mouse wheel anywhere in the application into one
// press of the Up (wheel away from the user) or Down arrow key where a real
// key press would go: an open pop-up menu, else the widget that has the
// keyboard focus. Grids, lists and menus thus move one row per wheel step,
// exactly as the arrow keys do. Active from its creation to
// its destruction.
class WheelToArrowFilter : public QObject {
    Q_OBJECT

  public:
    explicit WheelToArrowFilter(QObject *parent = nullptr);
    ~WheelToArrowFilter() override;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace redeem::ui
