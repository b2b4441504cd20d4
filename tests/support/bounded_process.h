#pragma once
// Child processes of tests, never left to hang: a process that uses the
// embedded Firebird engine may ignore SIGTERM, so one that outlives its
// bound is killed with SIGKILL.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace redeem::test {

// How a child process ended and what it wrote.
struct ProcessOutcome {
    bool finished = false; // false: killed after its bound, or never started
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString output;
    QString errors;
};

// Waits at most `boundMilliseconds` for a started process to end, kills it
// with SIGKILL past that, and collects how it ended and what it wrote.
ProcessOutcome finishBounded(QProcess &process, int boundMilliseconds);

// Runs `program` with `arguments` in `environment` and waits at most
// `boundMilliseconds` for it to end.
ProcessOutcome runBounded(const QString &program, const QStringList &arguments,
                          const QProcessEnvironment &environment, int boundMilliseconds = 30000);

} // namespace redeem::test
