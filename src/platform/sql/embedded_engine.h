#pragma once

#include <QString>

namespace redeem::sql {

// What the environment variables FIREBIRD and FIREBIRD_LOCK hold in every
// process that opens one embedded database: this module's processes set
// them themselves; another program (isql-fb) needs them set to share the
// database with them.
struct EmbeddedEngineEnvironment {
    QString root;          // FIREBIRD: this user's configuration root, see prepareEngineRoot
    QString lockDirectory; // FIREBIRD_LOCK: beside the database, see lockDirectoryFor
};

// Prepares both directories for `database` (a file path) and names them.
// Raises Error when either cannot serve.
EmbeddedEngineEnvironment embeddedEngineEnvironment(const QString &database);

// Settles how this process runs the embedded engine for `database`, before
// Firebird is first used here: the engine reads FIREBIRD and FIREBIRD_LOCK
// once, at its start. Afterwards only databases of the same lock directory
// can be opened embedded. Raises Error naming the reason.
void useEmbeddedEngineFor(const QString &database);

// Ends this process's use of Firebird: the engine detaches what is left and
// takes the process out of the shared memory in the lock directory. A
// process that replaces itself through exec must call it first: its entry
// there would otherwise outlive the engine under a process id that still
// lives, and every other process creating a database beside it would wait
// for that entry to answer, for ever. Nothing may use Firebird afterwards.
void shutdownFirebird();

} // namespace redeem::sql
