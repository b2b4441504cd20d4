#pragma once

#include <QString>

namespace redeem::sql {

// The directory the embedded engine should keep its lock files in for this
// user, or an empty text when the engine's own choice serves: a directory is
// already configured, or the shared one is writable.
QString privateLockDirectory(const QString &configured, bool sharedWritable, const QString &runtimeDirectory,
                             const QString &home);

// Points the embedded engine at a private lock directory when the shared one
// cannot serve this user; must run before the first attachment of the process.
void useWritableLockDirectory();

} // namespace redeem::sql
