#include "module/call_window_closer.h"

#include <QApplication>
#include <QDialog>

#include <algorithm>

namespace redeem::module {
namespace {

// Often enough that the close feels immediate, seldom enough to cost nothing.
constexpr int pollMilliseconds = 20;

} // namespace

CallWindowCloser::CallWindowCloser()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        before_ << window;
    timer_.setInterval(pollMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &CallWindowCloser::closeTopmost);
}

void CallWindowCloser::closeAll()
{
    timer_.start();
    closeTopmost();
}

void CallWindowCloser::closeTopmost()
{
    QWidget *top = QApplication::activePopupWidget();
    if (!top)
        top = QApplication::activeModalWidget();
    if (!top || hadBeforeTheCall(top))
        return;
    // A dialog ends as its title-bar close ends it: the cashing window
    // through its close handler, a question with its escape answer.
    if (auto *dialog = qobject_cast<QDialog *>(top))
        dialog->reject();
    else
        top->close();
}

bool CallWindowCloser::hadBeforeTheCall(const QWidget *window) const
{
    return std::any_of(before_.begin(), before_.end(),
                       [window](const QPointer<QWidget> &known) { return known == window; });
}

} // namespace redeem::module
