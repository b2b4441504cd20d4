#include "platform/os/local_clock.h"

#include <limits>

namespace redeem::os {

QDateTime localNow()
{
    constexpr qint64 never = std::numeric_limits<qint64>::min();
    thread_local qint64 offsetSecond = never;
    thread_local int offsetSeconds = 0;
    // A selection makes hundreds of lines in one millisecond: each reading
    // within it is the same.
    thread_local qint64 readMilliseconds = never;
    thread_local QDateTime read;
    const qint64 milliseconds = QDateTime::currentMSecsSinceEpoch();
    if (milliseconds == readMilliseconds)
        return read;
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
    if (const qint64 second = utc.toSecsSinceEpoch(); second != offsetSecond) {
        offsetSeconds = utc.toLocalTime().offsetFromUtc();
        offsetSecond = second;
    }
    read = utc.toOffsetFromUtc(offsetSeconds);
    readMilliseconds = milliseconds;
    return read;
}

} // namespace redeem::os
