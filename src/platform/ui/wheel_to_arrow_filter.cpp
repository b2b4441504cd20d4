#include "platform/ui/wheel_to_arrow_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

namespace redeem::ui {
namespace {

// Keys go where a real key press would: to an open pop-up (a menu, a
// drop-down list) and its focused control first, else to the focus widget of
// the active window, or that window itself when nothing in it has the focus.
QWidget *keyTarget()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

void pressKey(QWidget *target, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

WheelToArrowFilter::WheelToArrowFilter(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

WheelToArrowFilter::~WheelToArrowFilter()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool WheelToArrowFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    const auto *wheel = static_cast<QWheelEvent *>(event);
    const QPoint distance = wheel->angleDelta();
    // A sideways tilt is not a turn of the wheel; it scrolls as usual.
    if (distance.y() == 0 && distance.x() != 0)
        return false;
    // A touchpad brackets its scrolling with notices that mark no step.
    const bool step = wheel->phase() != Qt::ScrollBegin && wheel->phase() != Qt::ScrollEnd;
    QWidget *target = keyTarget();
    if (step && target)
        pressKey(target, distance.y() > 0 ? Qt::Key_Up : Qt::Key_Down);
    // The wheel's own scrolling would move the view a second time.
    event->accept();
    return true;
}

} // namespace redeem::ui
