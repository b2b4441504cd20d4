/*
 * Builds a private configuration root for the embedded engine out of the installed package.
 * prepareEngineRoot finds the package beside the loaded client library, makes a directory only
 * this user can enter, then fills it with links, copies and an adapted firebird.conf. It can run
 * at each start and by several processes at once: whatever is already right is left untouched, and
 * the rest is replaced by renaming a finished file into place.
 */
#include "platform/sql/engine_root.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <firebird/Interface.h>

#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace redeem::sql {
namespace {

// What the root takes from the package as it is.
const char *const linkedItems[] = {"plugins", "lib", "UDF", "firebird.msg", "plugins.conf", "databases.conf"};
const char *const copiedIntlFiles[] = {"libfbintl.so", "fbintl.conf"};

// Debian installs the engine's root beside the client library, in
// <library directory>/firebird/3.0.
QString packageRoot()
{
    // Asks the dynamic linker which file the client library's function was loaded from, so the
    // root belongs to the library in use.
    Dl_info library{};
    if (::dladdr(reinterpret_cast<void *>(&Firebird::fb_get_master_interface), &library) == 0 ||
        !library.dli_fname)
        throw Error(QStringLiteral("Cannot tell where the Firebird client library is installed."));
    // Symbolic links are resolved first, because the root lies beside the real file: a library in
    // /usr/lib/x86_64-linux-gnu gives /usr/lib/x86_64-linux-gnu/firebird/3.0.
    const QString libraryFile = QFileInfo(QFile::decodeName(library.dli_fname)).canonicalFilePath();
    const QString root = QFileInfo(libraryFile).path() + QStringLiteral("/firebird/3.0");
    if (!QFileInfo::exists(root + QStringLiteral("/plugins/libEngine12.so")))
        throw Error(QStringLiteral(
                        "The embedded Firebird engine is not installed (%1 has no plugins/libEngine12.so): "
                        "install the package firebird3.0-server-core.")
                        .arg(root));
    return root;
}

// The engine loads its configuration and plugins from here: only this user
// may write it.
QString privateBaseDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The variable may be inherited from another user's session, so the directory must belong to
    // the effective user. Otherwise the temporary directory serves, with the user id in the name
    // to keep users apart.
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).ownerId() == ::geteuid())
        return runtime + QStringLiteral("/redeem-firebird");
    return QDir::tempPath() + QStringLiteral("/redeem-firebird-%1").arg(::geteuid());
}

void makePrivateDirectory(const QString &directory)
{
    const QByteArray name = QFile::encodeName(directory);
    // An existing entry is no failure yet; the checks below decide whether it will do. Only the
    // last level is made, so the parent must exist.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        throw Error(
            QStringLiteral("Cannot make the directory %1: %2").arg(directory, qt_error_string(errno)));
    struct stat status {};
    // lstat looks at the entry itself, so a symbolic link is refused even when it leads to a
    // directory of this user's.
    if (::lstat(name.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        throw Error(
            QStringLiteral("%1 is not a directory of this user's own: remove it, or set XDG_RUNTIME_DIR.")
                .arg(directory));
    // Any bit for group or others counts: 0755 & 077 leaves 055 and the mode is set to 0700, while
    // 0700 leaves 0 and nothing is done.
    if ((status.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        throw Error(
            QStringLiteral("Cannot close %1 to other users: %2").arg(directory, qt_error_string(errno)));
}

// Each step replaces a file whole, so that processes starting at the same
// moment never read half of one.
void keepLink(const QString &target, const QString &link)
{
    const QByteArray linkName = QFile::encodeName(link);
    const QByteArray targetName = QFile::encodeName(target);
    char current[PATH_MAX];
    // readlink writes no closing zero, hence the explicit length below. It fails when nothing is
    // there or the entry is no link, and a new link is then made.
    const ssize_t length = ::readlink(linkName.constData(), current, sizeof current);
    if (length >= 0 && QByteArray(current, length) == targetName)
        return;
    // The process id keeps processes from sharing a temporary name. One left behind by an earlier
    // process with the same id is removed first, as symlink will not overwrite it.
    const QByteArray fresh = linkName + ".new." + QByteArray::number(::getpid());
    ::unlink(fresh.constData());
    if (::symlink(targetName.constData(), fresh.constData()) != 0 ||
        ::rename(fresh.constData(), linkName.constData()) != 0)
        throw Error(QStringLiteral("Cannot link %1 to %2: %3").arg(link, target, qt_error_string(errno)));
}

void keepContent(const QString &path, const QByteArray &content)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return;
    // QSaveFile writes beside the target and renames on commit, so a failed write leaves the old
    // file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

} // namespace

QByteArray sharedModeConfiguration(const QByteArray &machineConfiguration)
{
    // Matches "  servermode = Super" but not "#ServerMode = Super", so commented lines stay.
    static const QRegularExpression serverMode(QStringLiteral("^\\s*ServerMode\\s*="),
                                               QRegularExpression::CaseInsensitiveOption);
    QByteArray configuration;
    for (const QByteArray &line : machineConfiguration.split('\n'))
        if (!serverMode.match(QString::fromUtf8(line)).hasMatch())
            configuration += line + '\n';
    // Splitting a text that ends in a newline yields a last empty line, which the loop turns into
    // a second newline: "A = 1\n" becomes "A = 1\n\n" and is cut back here. Repeated runs
    // therefore give the same bytes, and keepContent finds nothing to write.
    while (configuration.endsWith("\n\n"))
        configuration.chop(1);
    return configuration + "\n# Several processes share an embedded database through one lock directory.\n"
                           "ServerMode = SuperClassic\n";
}

QString prepareEngineRoot()
{
    const QString package = packageRoot();
    const QString root = privateBaseDirectory();
    // Comes before anything is put inside, and before intl, since each call makes one level only.
    makePrivateDirectory(root);
    for (const char *item : linkedItems)
        keepLink(package + u'/' + QString::fromLatin1(item), root + u'/' + QString::fromLatin1(item));
    makePrivateDirectory(root + QStringLiteral("/intl"));
    for (const char *name : copiedIntlFiles)
        keepContent(root + QStringLiteral("/intl/") + QString::fromLatin1(name),
                    contentOf(package + QStringLiteral("/intl/") + QString::fromLatin1(name)));
    QFile machine(package + QStringLiteral("/firebird.conf"));
    // A firebird.conf that is missing or unreadable counts as empty; the result then sets
    // ServerMode alone.
    const QByteArray machineConfiguration =
        machine.open(QIODevice::ReadOnly) ? machine.readAll() : QByteArray();
    keepContent(root + QStringLiteral("/firebird.conf"), sharedModeConfiguration(machineConfiguration));
    return root;
}

} // namespace redeem::sql
