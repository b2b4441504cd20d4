#pragma once

#include <QString>

namespace redeem::os {
class ProgramLauncher;
}

namespace redeem::handoff {

// Hands the cashing document `documentNumber` of the window `windowName` to
// the suite's report program, unless a report window of it is open already.
// A program that cannot be started is not an error.
void printDocument(os::ProgramLauncher &programs, const QString &windowName, const QString &documentNumber);

} // namespace redeem::handoff
