#pragma once

#include <QDateTime>

namespace redeem::os {

// The local date and time now, as QDateTime::currentDateTime gives them, but
// without a time-zone look-up on every reading: with TZ unset the C library
// examines /etc/localtime at each conversion, which costs more than the rest
// of a new line when thousands of lines are made at once. The offset from
// UTC is read afresh whenever the second changes, and the time itself once
// a millisecond.
QDateTime localNow();

} // namespace redeem::os
