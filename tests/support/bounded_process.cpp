/*
 * Waits for a child process up to a time bound, then gathers its exit state and both output
 * streams as UTF-8 text. runBounded starts the process itself and leaves the rest to
 * finishBounded.
 */
#include "support/bounded_process.h"

namespace redeem::test {

ProcessOutcome finishBounded(QProcess &process, int boundMilliseconds)
{
    ProcessOutcome outcome;
    outcome.finished = process.waitForFinished(boundMilliseconds);
    if (!outcome.finished) {
        process.kill(); // SIGKILL
        // kill() only sends the signal; this wait lets the process end before its exit state and
        // output are read.
        process.waitForFinished();
    }
    outcome.exitStatus = process.exitStatus();
    outcome.exitCode = process.exitCode();
    outcome.output = QString::fromUtf8(process.readAllStandardOutput());
    outcome.errors = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

ProcessOutcome runBounded(const QString &program, const QStringList &arguments,
                          const QProcessEnvironment &environment, int boundMilliseconds)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProcessOutcome outcome;
    if (!process.waitForStarted()) {
        outcome.errors = process.errorString();
        return outcome;
    }
    return finishBounded(process, boundMilliseconds);
}

} // namespace redeem::test
