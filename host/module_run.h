#pragma once

#include <QString>

namespace redeem::host {

// Loads libRedeem.so from `directory` (ending with '/'), calls its ShowForm
// once and unloads it. Returns the program's exit status: 0 when ShowForm
// returned one of its two results, 1 with a message on standard error
// otherwise.
int runModule(const QString &directory);

} // namespace redeem::host
