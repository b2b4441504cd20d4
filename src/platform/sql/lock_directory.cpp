#include "platform/sql/lock_directory.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace redeem::sql {
namespace {

const QString serverAdvice =
    QStringLiteral("A database that several users share belongs on a Firebird server.");

QString userName(uid_t id)
{
    const passwd *entry = ::getpwuid(id);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(id);
}

struct stat statOf(const QString &path, bool followLink)
{
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLink ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status)) != 0)
        throw Error(QStringLiteral("%1: %2").arg(path, qt_error_string(errno)));
    return status;
}

// Root's engine hands its lock files to the user firebird, mode 0660: where
// another user may also open the databases, those files would shut that
// user's programs out for as long as they exist.
void refuseRootAmongOthers(const QString &directory, const struct stat &holder)
{
    if (::geteuid() != 0)
        return;
    if (holder.st_uid == 0 && (holder.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return;
    throw Error(
        QStringLiteral("The directory %1 is written by other users than root (it belongs to %2): open "
                       "its databases as %2, not as root, or through a Firebird server.")
            .arg(directory, userName(holder.st_uid)));
}

// A new lock directory is as open as the databases' directory: private, or
// shared with its group, whose members' lock files then keep that group.
void makeLockDirectory(const QString &lockDirectory, const struct stat &holder)
{
    const QByteArray name = QFile::encodeName(lockDirectory);
    if (::mkdir(name.constData(), 0700) != 0) {
        if (errno == EEXIST)
            return;
        throw Error(QStringLiteral("Cannot make the lock directory %1: %2")
                        .arg(lockDirectory, qt_error_string(errno)));
    }
    if ((holder.st_mode & S_IWGRP) && ::chown(name.constData(), static_cast<uid_t>(-1), holder.st_gid) == 0)
        ::chmod(name.constData(), 02770);
}

void checkLockDirectory(const QString &lockDirectory, const struct stat &holder)
{
    const struct stat status = statOf(lockDirectory, false);
    const auto unfit = [&](const QString &why) {
        return Error(QStringLiteral("The lock directory %1 cannot be used: %2 %3")
                         .arg(lockDirectory, why, serverAdvice));
    };
    if (!S_ISDIR(status.st_mode))
        throw unfit(QStringLiteral("it is not a directory (a link is not taken)."));
    if (status.st_mode & S_IWOTH)
        throw unfit(QStringLiteral("every user can write it."));
    // Where everyone may make entries, only a directory of one's own is sure
    // not to be another user's trap.
    if ((holder.st_mode & S_IWOTH) && status.st_uid != ::geteuid())
        throw unfit(QStringLiteral("it belongs to %1, in a directory open to everyone.")
                        .arg(userName(status.st_uid)));
    if (::access(QFile::encodeName(lockDirectory).constData(), R_OK | W_OK | X_OK) != 0)
        throw unfit(
            QStringLiteral("it belongs to %1 and this user may not write it.").arg(userName(status.st_uid)));
}

} // namespace

QString lockDirectoryFor(const QString &database)
{
    const QFileInfo file(database);
    const QString directory = file.exists() ? QFileInfo(file.canonicalFilePath()).path()
                                            : QFileInfo(file.absolutePath()).canonicalFilePath();
    if (directory.isEmpty())
        return {};
    return QDir(directory).filePath(QStringLiteral(".firebird-lock"));
}

void prepareLockDirectory(const QString &lockDirectory)
{
    const QString directory = QFileInfo(lockDirectory).path();
    const struct stat holder = statOf(directory, true);
    refuseRootAmongOthers(directory, holder);
    makeLockDirectory(lockDirectory, holder);
    checkLockDirectory(lockDirectory, holder);
}

} // namespace redeem::sql
