#pragma once

#include <QString>

namespace redeem::host {

// Runs the host from the demo directory `directory`, laying the directory out
// first when it does not exist yet; an existing one is used as it is. On
// success the process becomes DIR/redeem-host and this does not return;
// otherwise it returns the exit status after a message on standard error.
int runDemo(const QString &directory);

} // namespace redeem::host
