#pragma once

#include "platform/error.h"

#include <QString>
#include <functional>

namespace redeem::test {

// The message of the error `operation` raises, or empty text when it raises
// none; any other exception fails the test that called it.
inline QString errorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

} // namespace redeem::test
