#pragma once

#include <QObject>

namespace redeem::ui {

// Turns every turn of the mouse wheel anywhere in the application into one
// press of the Up (wheel away from the user) or Down arrow key at the widget
// that has the keyboard focus, so grids and lists move their cursor one row
// per wheel step, exactly as the arrow keys do. Active from its creation to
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
