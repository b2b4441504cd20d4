// A write on a connection the peer closed, under the guard: it fails with
// EPIPE and the program lives on, with the thread's signal mask as before.

#include "platform/os/broken_pipe_guard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool brokenPipeBlocked()
{
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}

bool brokenPipePending()
{
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

TEST(BrokenPipeGuard, AWriteToAClosedPeerFailsWithoutEndingTheProgram)
{
    ASSERT_FALSE(brokenPipeBlocked());
    for (int round = 0; round < 2; ++round) {
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        close(ends[1]);
        {
            const redeem::os::BrokenPipeGuard quiet;
            // write(2), as libraries do, not send() with MSG_NOSIGNAL.
            EXPECT_EQ(write(ends[0], "x", 1), -1);
            EXPECT_EQ(errno, EPIPE);
        }
        close(ends[0]);
        EXPECT_FALSE(brokenPipePending());
        EXPECT_FALSE(brokenPipeBlocked()) << "the thread's mask is as it was";
    }
}

} // namespace
