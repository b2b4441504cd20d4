/*
 * Starts a program by way of a helper and waits only for the helper. start() builds the argument
 * list, runHelper() spawns and reaps the helper, and its exit status comes back as an error text,
 * empty on success.
 */
#include "platform/os/detached_program_launcher.h"

#include <QByteArrayList>
#include <QDebug>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace redeem::os {

namespace {

// Why the program did not start, or empty text when it did. The helper's
// exit status is the system's error number for its failure, 0 on success.
QString runHelper(const QByteArrayList &arguments)
{
    // The pointers reach into the byte arrays of `arguments`, which must stay unchanged until the
    // spawn is done. The list ends with a null pointer, as the call demands.
    std::vector<char *> argv;
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);

    // The program starts with no blocked and no ignored signals, whatever the
    // host has set for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    sigfillset(&signalSet);
    posix_spawnattr_setsigdefault(&attributes, &signalSet);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t helper = 0;
    // Returns the error number itself, so errno is not consulted here.
    const int spawnError = posix_spawn(&helper, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (spawnError != 0)
        return QStringLiteral("%1: %2").arg(QFile::decodeName(arguments.first()),
                                            qt_error_string(spawnError));

    int status = 0;
    pid_t waited;
    // A signal handler of the host can interrupt the wait; without the retry the helper would stay
    // unreaped.
    do
        waited = waitpid(helper, &status, 0);
    while (waited == -1 && errno == EINTR);
    if (waited != helper)
        return QStringLiteral("the helper could not be awaited: %1").arg(qt_error_string(errno));
    if (!WIFEXITED(status))
        return QStringLiteral("the helper ended by signal %1").arg(WTERMSIG(status));
    // A status of 2, for example, is ENOENT and becomes the system's text for a file not found.
    return WEXITSTATUS(status) == 0 ? QString() : qt_error_string(WEXITSTATUS(status));
}

} // namespace

DetachedProgramLauncher::DetachedProgramLauncher(QString hostDirectory)
    : hostDirectory_(std::move(hostDirectory))
{
}

bool DetachedProgramLauncher::start(const QString &fileName, const QStringList &arguments)
{
    const QString program = hostDirectory_ + siblingProgramFileName(fileName);
    // The helper's own path comes first as its argv[0], then the program, then the program's
    // arguments.
    QByteArrayList helperArguments{QFile::encodeName(hostDirectory_ + QStringLiteral("redeem-spawn")),
                                   QFile::encodeName(program)};
    for (const QString &argument : arguments)
        helperArguments.append(argument.toLocal8Bit());

    const QString failure = runHelper(helperArguments);
    if (!failure.isEmpty())
        qWarning().noquote() << QStringLiteral("%1 could not be started: %2").arg(program, failure);
    // True means the helper reported success; how the program fares afterwards is not known here.
    return failure.isEmpty();
}

} // namespace redeem::os
