#include "platform/os/local_clock.h"

#include <limits>

namespace redeem::os {

QDateTime localNow()
{
    thread_local qint64 offsetSecond = std::numeric_limits<qint64>::min();
    thread_local int offsetSeconds = 0;
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    if (const qint64 second = utc.toSecsSinceEpoch(); second != offsetSecond) {
        offsetSeconds = utc.toLocalTime().offsetFromUtc();
        offsetSecond = second;
    }
    return utc.toOffsetFromUtc(offsetSeconds);
}

} // namespace redeem::os
