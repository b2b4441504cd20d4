#pragma once

#include <QStringList>
#include <QTextStream>

namespace redeem::admin {

// Runs one redeem-admin command line (the arguments after the program name),
// writing results to `out` and messages to `err`. Returns the exit code:
// 0 done, 1 the command failed, 2 the command line is wrong.
int runAdminCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace redeem::admin
