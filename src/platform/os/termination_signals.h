#pragma once

#include <QList>

#include <functional>
#include <memory>
#include <signal.h>

class QSocketNotifier;

namespace redeem::os {

// Takes over signals that ask the process to end, so that a window can close
// as its user would close it before the process goes. The handler only
// writes to a pipe; the pipe's notifier calls `onSignal` from the event loop
// of the thread that made this object. The handlers found are put back by
// restore(), at the latest on destruction.
class TerminationSignals {
  public:
    TerminationSignals(const QList<int> &signalNumbers, std::function<void()> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // Puts back the handlers found and returns the first signal that
    // arrived meanwhile, 0 when none did.
    int restore();

  private:
    struct Taken {
        int signalNumber;
        struct sigaction previous;
    };

    std::function<void()> onSignal_;
    QList<Taken> taken_;
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    int received_ = 0;
};

} // namespace redeem::os
