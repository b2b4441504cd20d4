/*
 * Blocks the given signals on construction and restores the saved mask once.
 */
#include "platform/os/deferred_signals.h"

#include <pthread.h>

namespace redeem::os {

DeferredSignals::DeferredSignals(const QList<int> &signalNumbers)
{
    sigset_t held;
    sigemptyset(&held);
    for (const int signalNumber : signalNumbers)
        sigaddset(&held, signalNumber);
    held_ = ::pthread_sigmask(SIG_BLOCK, &held, &before_) == 0;
}

DeferredSignals::~DeferredSignals()
{
    release();
}

void DeferredSignals::release()
{
    if (held_)
        ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    // Makes a later call, such as the destructor's, leave the thread's mask alone.
    held_ = false;
}

} // namespace redeem::os
