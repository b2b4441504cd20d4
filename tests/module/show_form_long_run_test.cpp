// A host that keeps the module loaded for a working day: many windows opened
// and closed in one process must not leave memory or open files behind.

#include "module_host.h"

#include <gtest/gtest.h>

namespace redeem::test {
namespace {

constexpr int cycles = 100;
// The first windows warm caches that live as long as the process (fonts,
// style, the database engine's pools); growth is measured after them.
constexpr int warmCycles = 10;
// What may still move once warm: allocator fragmentation, not a leak per
// window (100 windows leaking even 100 KiB each would exceed it).
constexpr qint64 residentGrowthBoundKiB = 8 * 1024;
constexpr int fileGrowthBound = 2;
#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer holds freed memory back and keeps a record of every
// allocation, so resident memory grows without a leak; there the host's
// exit code stands for memory instead, as LeakSanitizer fails the host on
// any block left unreachable.
constexpr bool residentMemoryTellsLeaks = false;
#else
constexpr bool residentMemoryTellsLeaks = true;
#endif

TEST(ShowFormLongRun, AHundredWindowsInOneProcessHoldNoMoreMemoryOrFilesThanTheTenth)
{
    const ModuleHost host;
    const HostRun run = host.run({.calls = cycles, .resources = true, .seconds = 280});
    ASSERT_TRUE(run.process.finished) << transcript(run);
    EXPECT_EQ(run.process.exitCode, 0) << transcript(run);
    EXPECT_EQ(run.results, QStringList(cycles, QStringLiteral("0")));
    EXPECT_TRUE(run.boxes.isEmpty()) << run.boxes.value(0).join(u' ').toStdString();
    ASSERT_EQ(run.resources.size(), cycles);

    const auto [warmResident, warmFiles] = run.resources[warmCycles - 1];
    qint64 mostResident = 0;
    int mostFiles = 0;
    for (int i = warmCycles; i < cycles; ++i) {
        mostResident = std::max(mostResident, run.resources[i].first);
        mostFiles = std::max(mostFiles, run.resources[i].second);
    }
    ASSERT_GT(warmResident, 0);
    if (residentMemoryTellsLeaks) {
        EXPECT_LE(mostResident - warmResident, residentGrowthBoundKiB)
            << "resident KiB at window " << warmCycles << ": " << warmResident
            << ", at most later: " << mostResident;
    }
    EXPECT_LE(mostFiles - warmFiles, fileGrowthBound)
        << "open files at window " << warmCycles << ": " << warmFiles << ", at most later: " << mostFiles;
}

} // namespace
} // namespace redeem::test
