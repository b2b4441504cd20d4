/*
 * Reads the kernel's link to the running executable and keeps it up to the last slash:
 * /opt/app/bin/tool gives /opt/app/bin/.
 */
#include "platform/os/host_directory.h"

#include "platform/error.h"

#include <QFile>

namespace redeem::os {

QString hostDirectory()
{
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (exe.isEmpty())
        throw Error(QStringLiteral("The path of the running program cannot be read."));
    return exe.left(exe.lastIndexOf(u'/') + 1);
}

} // namespace redeem::os
