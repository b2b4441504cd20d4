#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace redeem::module {

// Closes, once asked, every window that appeared during one call of the
// module, the innermost first, so that the cashing window closes as its
// close button would close it even while a box or a dialog is over it.
// Windows the host had before the call are left alone.
class CallWindowCloser : public QObject {
  public:
    CallWindowCloser();

    // From now on, each window of the call is closed as it comes to the top:
    // the command that was running may still open one before it ends.
    void closeAll();

  private:
    void closeTopmost();
    bool hadBeforeTheCall(const QWidget *window) const;

    QList<QPointer<QWidget>> before_;
    QTimer timer_;
};

} // namespace redeem::module
