/*
 * Runs the server script on one temporary directory and reads back what it leaves there: "env" for
 * the coordinates, "server.pid" for the process to kill. The constructor starts the server and the
 * destructor stops it, also after a test has called kill() or stop(). Each start() reads the
 * coordinates anew.
 */
#include "support/own_server.h"

#include "platform/error.h"
#include "support/bounded_process.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace redeem::test {

OwnServer::OwnServer(const QProcessEnvironment &scriptEnvironment) : scriptEnvironment_(scriptEnvironment)
{
    start();
}

OwnServer::~OwnServer()
{
    // An exception that left a destructor would end the whole test program, so an Error becomes a
    // failure of the running test. `directory_` is destroyed after this body, so the script still
    // finds its files.
    try {
        stop();
    } catch (const Error &error) {
        ADD_FAILURE() << error.message().toStdString();
    }
}

void OwnServer::start()
{
    run(QStringLiteral("start"));
    QFile env(directory_.filePath(QStringLiteral("env")));
    if (!env.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("the server wrote no environment file"));
    for (const QByteArray &line : env.readAll().split('\n')) {
        // "export REDEEM_TEST_SERVER_PORT=4050" is cut after the first space and split into the
        // name and "4050". Without a space indexOf gives -1, and the line is taken from its start;
        // value() gives an empty text where a part is lacking.
        const QList<QByteArray> assignment = line.mid(line.indexOf(' ') + 1).split('=');
        const QString value = QString::fromUtf8(assignment.value(1));
        if (assignment.value(0) == "REDEEM_TEST_SERVER_HOST")
            server_.host = value;
        else if (assignment.value(0) == "REDEEM_TEST_SERVER_PORT")
            server_.port = value.toInt();
        else if (assignment.value(0) == "REDEEM_TEST_SERVER_DIR")
            server_.directory = value;
        else if (assignment.value(0) == "REDEEM_TEST_SERVER_PASSWORD")
            server_.password = value;
    }
}

void OwnServer::stop()
{
    run(QStringLiteral("stop"));
}

void OwnServer::kill()
{
    QFile pidFile(directory_.filePath(QStringLiteral("server.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("the server wrote no pid file"));
    bool number = false;
    const pid_t pid = pidFile.readAll().trimmed().toInt(&number);
    // kill() takes 0 and negative numbers as groups of processes, the test's own among them, and 1
    // is init.
    if (!number || pid <= 1)
        throw Error(QStringLiteral("the server's pid file holds no pid"));
    ::kill(pid, SIGKILL);
    // Gone once /proc no longer lists it, or lists it as a zombie nobody
    // reaps.
    for (int tenth = 0; tenth < 100; ++tenth) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return;
        const QByteArray state = stat.readAll();
        // The name in parentheses may itself hold spaces or ')', so the search is for the last
        // one. In "4242 (firebird) Z 1" it is at 14 and the state at 16.
        const qsizetype close = state.lastIndexOf(')');
        if (close >= 0 && state.mid(close + 2, 1) == "Z")
            return;
        // 100 rounds of 100 ms: about ten seconds before giving up.
        QThread::msleep(100);
    }
    throw Error(QStringLiteral("the server (pid %1) outlived SIGKILL").arg(pid));
}

void OwnServer::run(const QString &command)
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inserted last, so the test's values win over inherited ones of the same name.
    environment.insert(scriptEnvironment_);
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral(REDEEM_SOURCE_DIR "/scripts/firebird-test-server.sh"), {command, directory_.path()});
    const ProcessOutcome outcome = finishBounded(script, 60000);
    if (!outcome.finished || outcome.exitCode != 0)
        throw Error(QStringLiteral("firebird-test-server.sh %1: %2").arg(command, outcome.errors));
}

} // namespace redeem::test
