/*
 * Blocks SIGPIPE for the calling thread, then removes one that arrived meanwhile and restores the
 * mask.
 */
#include "platform/os/broken_pipe_guard.h"

#include <pthread.h>

#include <ctime>

namespace redeem::os {
namespace {

sigset_t brokenPipe()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

bool brokenPipePending()
{
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

} // namespace

BrokenPipeGuard::BrokenPipeGuard()
{
    const sigset_t set = brokenPipe();
    held_ = ::pthread_sigmask(SIG_BLOCK, &set, &before_) == 0;
    // One that was already waiting is somebody else's: it stays.
    pendingBefore_ = brokenPipePending();
}

BrokenPipeGuard::~BrokenPipeGuard()
{
    if (!held_)
        return;
    // Must happen before the mask returns, or the waiting signal would be delivered at that
    // moment.
    if (!pendingBefore_ && brokenPipePending()) {
        const sigset_t set = brokenPipe();
        // A zero timeout takes the signal without ever waiting for one.
        const timespec now{0, 0};
        ::sigtimedwait(&set, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

} // namespace redeem::os
