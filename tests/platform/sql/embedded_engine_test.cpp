// How the embedded engine is set up: the lock directory beside the
// database, this user's configuration root, one lock directory per process,
// and a database that another program holds for itself.

#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/database_files.h"
#include "platform/sql/engine_root.h"
#include "platform/sql/lock_directory.h"
#include "platform/sql/sql_error.h"
#include "support/firebird_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <ibase.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace redeem;
using namespace redeem::sql;

namespace {

// lstat() looks at a link itself, not at its target. The mask keeps the setgid bit along with the
// permissions, which lets 02770 be compared below. A missing path leaves the zeroed status and
// gives 0.
mode_t modeOf(const QString &path)
{
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

// The fatal check returns from this function only: the test is marked as failed, but its caller
// goes on.
void chmodOrFail(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(LockDirectory, LiesBesideTheFileThatReallyHoldsTheDatabase)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The temporary directory may itself be reached through a link. The expected paths are built
    // from its resolved form, because the results compared with them are resolved too.
    const QString here = QFileInfo(root.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(here).mkpath(QStringLiteral("data")));
    ASSERT_TRUE(QDir(here).mkpath(QStringLiteral("elsewhere")));
    // Opening for writing creates an empty file, and the temporary object closes it at the end of
    // the statement; only its existence matters here.
    QFile(here + QStringLiteral("/data/erp.fdb")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(
        QFile::link(here + QStringLiteral("/data/erp.fdb"), here + QStringLiteral("/elsewhere/erp.fdb")));
    ASSERT_TRUE(QFile::link(here + QStringLiteral("/data"), here + QStringLiteral("/data-link")));
    const QString dataLock = here + QStringLiteral("/data/.firebird-lock");

    struct Case {
        const char *what;
        QString database;
        QString expected;
    };
    // Whatever name a process uses, it has to end at the same lock directory: elsewhere/erp.fdb is
    // followed to data/erp.fdb, and so to data/.firebird-lock. A file yet to be made has no target
    // to follow, so its directory is resolved instead. Where that directory is missing too, the
    // answer is an empty string.
    const Case cases[] = {
        {"an existing file", here + QStringLiteral("/data/erp.fdb"), dataLock},
        {"a file yet to be made", here + QStringLiteral("/data/new.fdb"), dataLock},
        {"a link to the file from another directory", here + QStringLiteral("/elsewhere/erp.fdb"), dataLock},
        {"a path through a linked directory", here + QStringLiteral("/data-link/new.fdb"), dataLock},
        {"a directory that does not exist", here + QStringLiteral("/missing/erp.fdb"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lockDirectoryFor(c.database), c.expected);
    }
}

TEST(LockDirectory, IsMadeAsOpenAsTheDatabasesDirectoryAndRefusedWhereItIsUnsafe)
{
    // Decides the outcome of the case with the group's directory: root is refused there, any other
    // user gets the lock directory.
    const bool root = ::geteuid() == 0;
    struct Case {
        const char *what;
        mode_t directoryMode;
        // Runs before prepareLockDirectory() and may put something in the lock directory's place.
        std::function<void(const QString &lockDirectory)> prepare;
        mode_t expectedMode; // of the lock directory, when it is accepted
        const char *refusal; // part of the error, or nullptr
    };
    const auto nothing = [](const QString &) {};
    // In 02770 the leading 2 is the setgid bit: files made in the directory take its group, not
    // the maker's own, so the group's members can share them. Where a refusal is expected, the
    // mode is not looked at.
    const Case cases[] = {
        {"a private directory", 0700, nothing, 0700, nullptr},
        // Root's lock files would keep the group's other members out.
        {"a directory its group may write", 0770, nothing, 02770, root ? "other users than root" : nullptr},
        {"a link in place of the lock directory", 0700,
         [](const QString &lockDirectory) { QFile::link(QDir::tempPath(), lockDirectory); }, 0,
         "not a directory"},
        {"a lock directory everyone may write", 0700,
         [](const QString &lockDirectory) {
             QDir().mkdir(lockDirectory);
             chmodOrFail(lockDirectory, 0777);
         },
         0, "every user can write it"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir directory;
        ASSERT_TRUE(directory.isValid());
        // Set explicitly, since QTemporaryDir makes its directory for the owner alone, which would
        // not do for the 0770 case.
        chmodOrFail(directory.path(), c.directoryMode);
        // erp.fdb is never created; its directory is enough to find the place of the lock
        // directory.
        const QString lockDirectory = lockDirectoryFor(directory.filePath(QStringLiteral("erp.fdb")));
        c.prepare(lockDirectory);
        try {
            prepareLockDirectory(lockDirectory);
            // Reached only if nothing was thrown, so a case that names a refusal fails here.
            EXPECT_EQ(c.refusal, nullptr) << "accepted";
            EXPECT_EQ(modeOf(lockDirectory), c.expectedMode);
        } catch (const Error &error) {
            // An error without an expected refusal must stop here: the null text would become an
            // empty string, which is contained in any message, and the next check would pass.
            ASSERT_NE(c.refusal, nullptr) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(c.refusal)))
                << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QFileInfo(lockDirectory).path()))
                << error.message().toStdString();
        }
    }
}

TEST(EngineRoot, KeepsTheMachinesSettingsButLetsProcessesShareADatabase)
{
    struct Case {
        const char *what;
        QByteArray machine;
        QByteArray expected;
    };
    // Closes every expected result. It begins with a line break, so a blank line sets it off from
    // settings that end with one.
    const QByteArray shared = "\n# Several processes share an embedded database through one lock directory.\n"
                              "ServerMode = SuperClassic\n";
    // The second case loses both of its mode lines, despite their indentation and mixed case, and
    // keeps the line between them. A line that starts with # sets nothing and stays. Empty
    // settings still give a line break of their own, so that result begins with two.
    const Case cases[] = {
        {"Debian's settings", "UdfAccess = None\nRemoteBindAddress = localhost\n",
         "UdfAccess = None\nRemoteBindAddress = localhost\n" + shared},
        {"a mode of its own, in any case",
         "  servermode=Super\nDefaultDbCachePages = 4K\nSERVERMODE = Classic\n",
         "DefaultDbCachePages = 4K\n" + shared},
        {"a mode only mentioned in a comment", "#ServerMode = Super\n", "#ServerMode = Super\n" + shared},
        {"no settings at all", "", "\n" + shared},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sharedModeConfiguration(c.machine), c.expected);
    }
}

TEST(EngineRoot, IsThisUsersOwnAndServesTheEngineFromThePackage)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    // The engine root is made below this directory, so the test points it at a temporary one and
    // leaves the user's real one alone.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString first = prepareEngineRoot();
    // The second call meets what the first one made and has to accept it and give the same path.
    const QString second = prepareEngineRoot();
    // Put back before the checks, so the variable no longer names the temporary directory, which
    // is removed when the test ends.
    qputenv("XDG_RUNTIME_DIR", before);

    EXPECT_EQ(first, runtime.path() + QStringLiteral("/redeem-firebird"));
    EXPECT_EQ(second, first);
    EXPECT_EQ(modeOf(first), 0700u);
    EXPECT_TRUE(contentOf(first + QStringLiteral("/firebird.conf")).endsWith("ServerMode = SuperClassic\n"));
    for (const char *linked : {"plugins", "lib", "UDF", "firebird.msg", "plugins.conf", "databases.conf"})
        EXPECT_TRUE(QFileInfo(first + u'/' + QString::fromLatin1(linked)).isSymLink()) << linked;
    // The package's place is taken from the target of the plugins link, so no installation path is
    // fixed here.
    const QString package = QFileInfo(QFileInfo(first + QStringLiteral("/plugins")).symLinkTarget()).path();
    const QFileInfo intl(first + QStringLiteral("/intl/libfbintl.so"));
    // Unlike the names checked above, this library must be a file of its own. isFile() follows
    // links and would accept one, so isSymLink() is asked as well.
    EXPECT_TRUE(intl.isFile() && !intl.isSymLink());
    EXPECT_EQ(contentOf(intl.filePath()), contentOf(package + QStringLiteral("/intl/libfbintl.so")));
}

TEST(EmbeddedEngine, AProcessOpensEmbeddedDatabasesOfOneDirectoryOnly)
{
    const testsupport::ThrowawayDatabase first;
    // Keeps the user and password of the first database; only the path changes.
    ConnectionParams beside = first.params();
    beside.database = testsupport::embeddedTestDirectory() + QStringLiteral("/beside.fdb");
    createDatabase(beside, QStringLiteral("NONE"), PageWrites::Buffered);
    // Creating over an existing file fails, so the database is dropped at once to leave the name
    // free for the next run.
    dropDatabase(beside);

    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    ConnectionParams away = first.params();
    away.database = elsewhere.filePath(QStringLiteral("away.fdb"));
    try {
        // The directory exists and can be written, so the refusal can only come from its being a
        // second one in this process.
        createDatabase(away, QStringLiteral("NONE"), PageWrites::Buffered);
        FAIL() << "created a database of a second directory";
    } catch (const SqlError &error) {
        EXPECT_TRUE(error.message().contains(away.database)) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("one directory only")))
            << error.message().toStdString();
    }
    // The refusal must come without leaving a new file behind.
    EXPECT_FALSE(QFile::exists(away.database));
}

// isql-fb in Debian's default mode (Super) takes the file for itself; it
// keeps the database open while it waits for more input.
TEST(EmbeddedEngine, ADatabaseAnotherProgramHoldsForItselfIsRefusedAtOnceWithAdvice)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        GTEST_SKIP() << "isql-fb is not installed (package firebird3.0-utils)";
    const testsupport::ThrowawayDatabase database;
    QTemporaryDir isqlLocks;
    ASSERT_TRUE(isqlLocks.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited FIREBIRD would point isql-fb at another configuration root, and it might then
    // not run in its default mode. With a lock directory of its own, it meets this process only at
    // the database file.
    environment.remove(QStringLiteral("FIREBIRD"));
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), isqlLocks.path());

    QProcess holder;
    holder.setProcessEnvironment(environment);
    holder.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                        database.params().database});
    holder.write("select 1 as HELD from rdb$database;\n");
    QByteArray output;
    // isql-fb underlines column headings with equals signs, so their arrival shows that the query
    // ran and the database is open. Output can come in pieces and is therefore collected. The wait
    // gives up after 30 seconds without output or when the program ends, and the check below then
    // reports what was said.
    while (!output.contains("=====") && holder.waitForReadyRead(30000))
        output += holder.readAllStandardOutput();
    ASSERT_TRUE(output.contains("====="))
        << output.toStdString() << holder.readAllStandardError().toStdString();

    // The error is copied out of the handler and judged later, so that isql-fb has been ended
    // before a fatal check can leave the test.
    std::optional<SqlError> refusal;
    try {
        Connection connection(database.params());
    } catch (const SqlError &error) {
        refusal = error;
    }
    // The end of its input makes isql-fb quit and release the database; it is killed only if it
    // has not ended after 30 seconds.
    holder.closeWriteChannel();
    if (!holder.waitForFinished(30000))
        holder.kill();
    ASSERT_TRUE(refusal.has_value()) << "opened a database that isql-fb holds for itself";
    // The code tells this refusal from any other failure to connect; the message must name the
    // file and say what to do as well.
    EXPECT_TRUE(refusal->hasCode(isc_already_opened)) << refusal->message().toStdString();
    EXPECT_TRUE(refusal->message().contains(database.params().database)) << refusal->message().toStdString();
    EXPECT_TRUE(refusal->message().contains(QStringLiteral("close that program")))
        << refusal->message().toStdString();
}
