#pragma once

#include <QList>

#include <signal.h>

namespace redeem::os {

// Holds signals back on the calling thread (and on the threads it starts
// meanwhile) until release(), at the latest until destruction; then the
// thread's earlier mask returns and a signal held back arrives.
class DeferredSignals {
  public:
    explicit DeferredSignals(const QList<int> &signalNumbers);
    ~DeferredSignals();
    DeferredSignals(const DeferredSignals &) = delete;
    DeferredSignals &operator=(const DeferredSignals &) = delete;

    void release();

  private:
    sigset_t before_;
    bool held_ = false;
};

} // namespace redeem::os
