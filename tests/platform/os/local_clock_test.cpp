// The local clock reads what Qt's own local clock reads, in whatever time
// zone the process runs.

#include "platform/os/local_clock.h"

#include <QThread>
#include <gtest/gtest.h>
#include <time.h>

namespace redeem::os {
namespace {

TEST(LocalClock, ReadsTheLocalTimeOfTheZoneInForce)
{
    const QByteArray before = qgetenv("TZ");
    for (const char *zone : {"Asia/Taipei", "America/New_York", "UTC"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        tzset();
        // The offset is read afresh with the next second.
        QThread::msleep(1100);
        const QDateTime ours = localNow();
        const QDateTime qts = QDateTime::currentDateTime();
        EXPECT_EQ(ours.offsetFromUtc(), qts.offsetFromUtc());
        EXPECT_LE(ours.msecsTo(qts), 1000);
        EXPECT_GE(ours.msecsTo(qts), 0);
        EXPECT_EQ(ours.date(), qts.date());
        EXPECT_LE(ours.time().msecsTo(qts.time()), 1000);
    }
    if (before.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    tzset();
}

} // namespace
} // namespace redeem::os
