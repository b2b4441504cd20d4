#include "platform/os/shared_log_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace redeem::os {
namespace {

// Each new attempt follows a rotation by another appender; a name that keeps
// changing under us this often is not a log being rotated.
constexpr int attemptLimit = 100;

int lockWaiting(int descriptor)
{
    int result;
    do
        result = ::flock(descriptor, LOCK_EX);
    while (result != 0 && errno == EINTR);
    return result;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Closes `descriptor` keeping the errno of the failure that came before.
bool closeFailing(int descriptor)
{
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return false;
}

// Writes `line` at the end of the locked file in one call.
bool writeWhole(int descriptor, const QByteArray &line, off_t sizeBefore)
{
    ssize_t written;
    do
        written = ::write(descriptor, line.constData(), size_t(line.size()));
    while (written < 0 && errno == EINTR);
    if (written == line.size())
        return true;
    if (written < 0)
        return false;
    // A write cut short (a full disk) is cut off again: every appender holds
    // the lock while it writes, so nothing can follow the part written.
    if (::ftruncate(descriptor, sizeBefore) == 0)
        errno = ENOSPC;
    return false;
}

} // namespace

QString rotatedLogPath(const QString &path)
{
    return path + QStringLiteral(".1");
}

bool appendLine(const QString &path, const QByteArray &line, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray rotatedName = QFile::encodeName(rotatedLogPath(path));
    for (int attempt = 0; attempt < attemptLimit; ++attempt) {
        const int descriptor = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor < 0)
            return false;
        struct stat opened = {};
        struct stat named = {};
        if (lockWaiting(descriptor) != 0 || ::fstat(descriptor, &opened) != 0)
            return closeFailing(descriptor);
        // Another appender may have rotated the file while we waited for
        // its lock: the line belongs in the file that now bears the name.
        if (::stat(name.constData(), &named) != 0 || !sameFile(named, opened)) {
            ::close(descriptor);
            continue;
        }
        if (opened.st_size > 0 && opened.st_size + line.size() > maxBytes &&
            ::rename(name.constData(), rotatedName.constData()) == 0) {
            // Closing lets the appenders waiting on the old file find it
            // renamed; the line goes to the new file.
            ::close(descriptor);
            continue;
        }
        // A file that cannot be renamed (a directory the user may not write)
        // grows past its size rather than lose the line.
        if (!writeWhole(descriptor, line, opened.st_size))
            return closeFailing(descriptor);
        return ::close(descriptor) == 0;
    }
    errno = EAGAIN;
    return false;
}

} // namespace redeem::os
