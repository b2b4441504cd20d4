#pragma once
// What the stand-ins of the suite's sibling programs share: where the host's
// files are, and the record of what each was given.

#include <QJsonObject>
#include <QString>

namespace redeem::standins {

// The host directory, ending with '/': REDEEM_STANDIN_HOST_DIRECTORY when a
// test names one, else the directory of the running program.
QString hostDirectory();

// Appends one line of JSON, `received` with "program" set to `program`, to the
// file REDEEM_STANDIN_LOG names, else to "standins.log" in the host
// directory, so that tests and curious users can see what arrived.
void recordReceipt(const QString &program, QJsonObject received);

} // namespace redeem::standins
