#include "platform/sql/lock_directory.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace redeem::sql {
namespace {

// Where Debian's engine keeps the lock files when nothing else is configured;
// the package makes it writable for root and the group firebird only.
constexpr const char *sharedLockDirectory = "/tmp/firebird";

bool sharedLockDirectoryWritable()
{
    // A missing directory is created by the engine itself, as this user.
    if (!QFile::exists(QString::fromLatin1(sharedLockDirectory)))
        return true;
    return ::access(sharedLockDirectory, W_OK | X_OK) == 0;
}

} // namespace

QString privateLockDirectory(const QString &configured, bool sharedWritable, const QString &runtimeDirectory,
                             const QString &home)
{
    if (!configured.isEmpty() || sharedWritable)
        return {};
    if (!runtimeDirectory.isEmpty())
        return runtimeDirectory + QStringLiteral("/redeem-firebird-lock");
    return home + QStringLiteral("/.cache/redeem/firebird-lock");
}

void useWritableLockDirectory()
{
    const QString directory =
        privateLockDirectory(qEnvironmentVariable("FIREBIRD_LOCK"), sharedLockDirectoryWritable(),
                             qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::homePath());
    if (directory.isEmpty())
        return;
    // Lock files tell other processes which pages are in use: they stay
    // private to this user.
    QDir().mkpath(directory);
    QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(directory));
}

} // namespace redeem::sql
