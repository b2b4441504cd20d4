/*
 * Checks privateLockDirectory with plain values for its inputs, so no real directory or
 * environment variable takes part.
 */
#include "platform/sql/lock_directory.h"

#include <gtest/gtest.h>

using namespace redeem::sql;

TEST(LockDirectory, PrivateOnlyWhenNothingConfiguredAndTheSharedOneIsNotWritable)
{
    struct Case {
        const char *configured;
        bool sharedWritable;
        const char *runtimeDirectory;
        const char *expected;
    };
    // An empty expected value means no private directory. The first row differs from the third
    // just by its configured path, and the last shows the fallback under the home directory.
    const Case cases[] = {
        {"/srv/locks", false, "/run/user/1000", ""},
        {"", true, "/run/user/1000", ""},
        {"", false, "/run/user/1000", "/run/user/1000/redeem-firebird-lock"},
        {"", false, "", "/home/clerk/.cache/redeem/firebird-lock"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.configured) + " | " + (c.sharedWritable ? "writable" : "not writable") +
                     " | " + c.runtimeDirectory);
        EXPECT_EQ(privateLockDirectory(c.configured, c.sharedWritable, c.runtimeDirectory, "/home/clerk"),
                  QString::fromUtf8(c.expected));
    }
}
