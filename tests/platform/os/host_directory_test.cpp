/*
 * Checks that the host directory is the running executable's own folder, ends in a slash and holds
 * this test program.
 */
#include "platform/os/host_directory.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(HostDirectory, IsTheRunningProgramsDirectoryWithTrailingSeparator)
{
    const QString directory = redeem::os::hostDirectory();
    EXPECT_EQ(directory, QCoreApplication::applicationDirPath() + u'/');
    EXPECT_TRUE(QFile::exists(directory + QStringLiteral("host_directory_test")));
}

} // namespace
