#pragma once

#include <chrono>

namespace redeem::sql {

// Whether a lock conflict raised by a statement that began at `began` came
// from a wait that ran its whole time-out. Firebird tells a lock wait that
// ran out exactly as one whose holder committed meanwhile (an update
// conflict); only the time waited tells them apart, and a wait that ended
// this close to its end ran out. Without a wait, a conflict means the row is
// held right now; a wait without end never runs out.
inline bool lockWaitRanOut(std::chrono::steady_clock::time_point began, int lockTimeoutSeconds)
{
    constexpr std::chrono::milliseconds slack{300};
    if (lockTimeoutSeconds == 0)
        return true;
    if (lockTimeoutSeconds < 0)
        return false;
    return std::chrono::steady_clock::now() - began >= std::chrono::seconds(lockTimeoutSeconds) - slack;
}

} // namespace redeem::sql
