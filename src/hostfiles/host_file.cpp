/*
 * Joins directory and name without a separator, so the directory must end with one.
 */
#include "hostfiles/host_file.h"

#include "platform/os/host_directory.h"

namespace redeem::hostfiles {

QString hostFilePath(const QString &fileName)
{
    return os::hostDirectory() + fileName;
}

} // namespace redeem::hostfiles
