#include "demo_launch.h"

#include "messages.h"
#include "platform/error.h"
#include "platform/os/host_directory.h"
#include "platform/sql/embedded_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

#ifdef REDEEM_HAVE_DEMO
#include "demo/demo_directory.h"
#endif

namespace redeem::host {

namespace {

const QString hostProgramName = QStringLiteral("redeem-host");

#ifdef REDEEM_HAVE_DEMO
void copyFile(const QString &from, const QString &to)
{
    if (!QFile::copy(from, to))
        throw Error(QStringLiteral("cannot copy %1 to %2").arg(from, to));
}

// The demo directory is a host directory of its own: the host, the module, the
// launch helper and whatever stand-ins of the sibling programs sit beside us.
void copyHostFiles(const QString &directory)
{
    const QString here = os::hostDirectory();
    copyFile(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), directory + hostProgramName);
    for (const QString &name : {QStringLiteral("libRedeem.so"), QStringLiteral("redeem-spawn")})
        copyFile(here + name, directory + name);
    const QStringList standIns = QDir(here).entryList(
        {QStringLiteral("vouchpost*"), QStringLiteral("printdesk*"), QStringLiteral("libLedgerbook.so*")},
        QDir::Files);
    for (const QString &name : standIns)
        copyFile(here + name, directory + name);
}

bool createDemo(const QString &directory)
{
    try {
        demo::createDemoDirectory(directory);
        copyHostFiles(directory + u'/');
        return true;
    } catch (const Error &error) {
        // A half-made directory would be taken as finished by the next run.
        QDir(directory).removeRecursively();
        complain(
            QStringLiteral("the demo directory %1 could not be made: %2").arg(directory, error.message()));
        return false;
    }
}
#else
bool createDemo(const QString &)
{
    complain(QStringLiteral("the demo is not available in this build"));
    return false;
}
#endif

} // namespace

int runDemo(const QString &directory)
{
    const QString absolute = QFileInfo(directory).absoluteFilePath();
    if (!QFileInfo::exists(absolute) && !createDemo(absolute))
        return 1;
    // Running the copy there makes the demo directory the host directory.
    const QByteArray program = QFile::encodeName(absolute + u'/' + hostProgramName);
    char *const argv[] = {const_cast<char *>(program.constData()), nullptr};
    // The engine that made the demo database must not outlive itself in the
    // lock directory under this process id, which exec keeps.
    sql::shutdownFirebird();
    std::fflush(nullptr);
    execv(program.constData(), argv);
    complain(QStringLiteral("cannot run %1: %2").arg(QFile::decodeName(program), qt_error_string(errno)));
    return 1;
}

} // namespace redeem::host
