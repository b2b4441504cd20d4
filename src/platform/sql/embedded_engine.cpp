/*
 * Settles the lock directory and configuration root that Firebird reads at its start, once for the
 * whole process. useEmbeddedEngineFor and fb::master mark the same mutex-guarded state as started:
 * whichever runs first fixes the lock directory, and later embedded databases are measured against
 * it. shutdownFirebird does nothing unless one of them has run.
 */
#include "platform/sql/embedded_engine.h"

#include "platform/error.h"
#include "platform/sql/engine_root.h"
#include "platform/sql/firebird_api.h"
#include "platform/sql/lock_directory.h"

#include <QFile>
#include <QFileInfo>

#include <ibase.h>

#include <cerrno>
#include <mutex>

namespace redeem::sql {
namespace {

// How long the engine may take to end what still runs before it stops
// regardless.
constexpr unsigned shutdownMilliseconds = 3000;

// Firebird's start in this process and what it read then.
struct ProcessFirebird {
    std::mutex mutex;
    bool started = false;
    QByteArray lockDirectory; // FIREBIRD_LOCK at the start; empty: the engine's default
};

ProcessFirebird &processFirebird()
{
    static ProcessFirebird state;
    return state;
}

QString lockDirectoryOrFailure(const QString &database)
{
    // An empty answer is reported as "no such file or directory" for the folder holding the
    // database.
    const QString lockDirectory = lockDirectoryFor(database);
    if (lockDirectory.isEmpty())
        throw Error(
            QStringLiteral("%1: %2").arg(QFileInfo(database).absolutePath(), qt_error_string(ENOENT)));
    return lockDirectory;
}

} // namespace

EmbeddedEngineEnvironment embeddedEngineEnvironment(const QString &database)
{
    EmbeddedEngineEnvironment environment;
    environment.lockDirectory = lockDirectoryOrFailure(database);
    prepareLockDirectory(environment.lockDirectory);
    environment.root = prepareEngineRoot();
    return environment;
}

void useEmbeddedEngineFor(const QString &database)
{
    // Kept as encoded bytes, the form the environment variable has, so that it compares directly
    // with what was recorded at the start.
    const QByteArray lockDirectory = QFile::encodeName(lockDirectoryOrFailure(database));
    ProcessFirebird &state = processFirebird();
    const std::lock_guard lock(state.mutex);
    if (!state.started) {
        // A failure here raises before anything is set or marked, so a later call can try again.
        // The mutex is held meanwhile: nothing called from here may reach fb::master, which takes
        // the same one.
        const EmbeddedEngineEnvironment environment = embeddedEngineEnvironment(database);
        // Also inherited by the programs this process starts, so that they
        // meet it in the same lock directory.
        qputenv("FIREBIRD", QFile::encodeName(environment.root));
        qputenv("FIREBIRD_LOCK", lockDirectory);
        state.started = true;
        state.lockDirectory = lockDirectory;
        return;
    }
    if (state.lockDirectory == lockDirectory)
        return;
    // The recorded directory is empty when fb::master started Firebird with no FIREBIRD_LOCK in
    // the environment.
    const QString current =
        state.lockDirectory.isEmpty()
            ? QStringLiteral("Firebird's default lock directory")
            : QStringLiteral("the lock directory %1").arg(QFile::decodeName(state.lockDirectory));
    throw Error(QStringLiteral("This process already runs Firebird with %1, and this database needs %2: a "
                               "process opens embedded databases of one directory only. Open it from a "
                               "program of its own, or through a Firebird server.")
                    .arg(current, QFile::decodeName(lockDirectory)));
}

void shutdownFirebird()
{
    {
        // The mutex covers only the look at the flag and is free again before the shutdown, which
        // may take seconds.
        ProcessFirebird &state = processFirebird();
        const std::lock_guard lock(state.mutex);
        if (!state.started)
            return;
    }
    fb_shutdown(shutdownMilliseconds, fb_shutrsn_app_stopped);
}

namespace fb {

Firebird::IMaster *master()
{
    static std::once_flag first;
    std::call_once(first, [] {
        ProcessFirebird &state = processFirebird();
        const std::lock_guard lock(state.mutex);
        // When useEmbeddedEngineFor came first, its record stands. Otherwise the environment's
        // value is recorded, so that an embedded database opened later is checked against what the
        // engine really read.
        if (state.started)
            return;
        state.started = true;
        state.lockDirectory = qgetenv("FIREBIRD_LOCK");
    });
    return Firebird::fb_get_master_interface();
}

} // namespace fb
} // namespace redeem::sql
