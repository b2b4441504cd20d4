/*
 * Prints the host's messages on standard error in the locale's encoding.
 */
#include "messages.h"

#include <cstdio>

namespace redeem::host {

void complain(const QString &text)
{
    std::fputs(QStringLiteral("redeem-host: %1\n").arg(text).toLocal8Bit().constData(), stderr);
}

} // namespace redeem::host
