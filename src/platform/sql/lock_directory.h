#pragma once

#include <QString>

namespace redeem::sql {

// The lock directory of the embedded database `database`: ".firebird-lock"
// in the directory that really holds the file (links resolved). Every
// process that opens the file, whoever runs it and whatever its environment,
// arrives at the same directory, so their engines meet each other's locks
// there. Empty when the directory that should hold the file does not exist.
QString lockDirectoryFor(const QString &database);

// Makes the lock directory from lockDirectoryFor ready for this user:
// creates it, private, or shared with the group that may write the
// databases' directory; refuses one that another user could have put there
// and, for root, a directory that other users write (root's engine would
// leave lock files there that theirs cannot open). Raises Error.
void prepareLockDirectory(const QString &lockDirectory);

} // namespace redeem::sql
