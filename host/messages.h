#pragma once

#include <QString>

namespace redeem::host {

// Writes "redeem-host: " and `text` as one line on standard error.
void complain(const QString &text);

} // namespace redeem::host
