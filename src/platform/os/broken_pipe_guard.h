#pragma once

#include <signal.h>

namespace redeem::os {

// While it lives, a write on a connection the peer has closed fails with
// EPIPE on the calling thread instead of raising SIGPIPE, whose default
// ends the whole host program. For libraries that write on sockets without
// asking for that themselves (xcb connecting to an X server that starts
// afresh): a SIGPIPE this thread raised meanwhile is taken back, and the
// thread's mask returns. The disposition of the signal, which is the host
// program's, is left alone.
class BrokenPipeGuard {
  public:
    BrokenPipeGuard();
    ~BrokenPipeGuard();
    BrokenPipeGuard(const BrokenPipeGuard &) = delete;
    BrokenPipeGuard &operator=(const BrokenPipeGuard &) = delete;

  private:
    sigset_t before_;
    bool held_ = false;
    bool pendingBefore_ = false;
};

} // namespace redeem::os
