/*
 * Turns a suite program name into a Linux one: "Vouchpost.EXE" becomes "vouchpost", while
 * "Vouchpost" keeps its capital.
 */
#include "platform/os/program_launcher.h"

namespace redeem::os {

QString siblingProgramFileName(const QString &suiteName)
{
    const QString suffix = QStringLiteral(".exe");
    if (!suiteName.endsWith(suffix, Qt::CaseInsensitive))
        return suiteName;
    return suiteName.chopped(suffix.size()).toLower();
}

} // namespace redeem::os
