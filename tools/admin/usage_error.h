#pragma once

#include "platform/error.h"

namespace redeem::admin {

// A command line that names no command, an unknown option or a bad value:
// reported with the usage text and exit code 2 rather than as a failure.
class UsageError : public Error {
  public:
    using Error::Error;
};

} // namespace redeem::admin
