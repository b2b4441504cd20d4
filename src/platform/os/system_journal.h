#pragma once

#include <QString>

namespace redeem::os {

// Sends one message to the system's log (syslog, which the journal receives
// where there is one) as a warning from "redeem". Where no log daemon listens,
// the message is dropped without a word.
void sendToSystemJournal(const QString &message);

} // namespace redeem::os
