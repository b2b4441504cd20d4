#include "platform/os/system_journal.h"

#include <syslog.h>

namespace redeem::os {

void sendToSystemJournal(const QString &message)
{
    // syslog keeps the name it was given, so it must outlive the call.
    static constexpr char ident[] = "redeem";
    ::openlog(ident, LOG_PID, LOG_USER);
    ::syslog(LOG_WARNING, "%s", message.toUtf8().constData());
}

} // namespace redeem::os
