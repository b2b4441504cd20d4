/*
 * Times floor tasks in a child process, asking for them one at a time over pipes. The constructor
 * copies the database, writes the plan and starts the child; each call of `seconds` writes a
 * task's name and waits for one line with the time. `runDefaultSetupFloor` is the child's side and
 * answers until its input closes, which the destructor brings about.
 */
#include "default_setup_floor.h"

#include "measure.h"

#include <QFile>
#include <QProcessEnvironment>

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

namespace redeem::bench {
namespace {

constexpr int taskMilliseconds = 30 * 60 * 1000;

} // namespace

DefaultSetupFloor::DefaultSetupFloor(const QString &program, const QString &database, const FloorPlan &plan)
{
    check(directory_.isValid(), QStringLiteral("no temporary directory"));
    const QString copy = directory_.filePath(QStringLiteral("default-setup.fdb"));
    const QString planFile = directory_.filePath(QStringLiteral("plan"));
    check(QFile::copy(database, copy), QStringLiteral("cannot copy %1").arg(database));
    // Written before the child starts, because the child reads the plan before its first task.
    plan.write(planFile);

    // No FIREBIRD: the engine takes its root, and the machine's firebird.conf,
    // from where the package installed it. A lock directory of its own keeps
    // it apart from every other process's engine.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("FIREBIRD"));
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), directory_.filePath(QStringLiteral("lock")));
    child_.setProcessEnvironment(environment);
    child_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child_.start(program, {QStringLiteral("--default-setup-floor"), copy, planFile});
    check(child_.waitForStarted(), QStringLiteral("the default set-up's floor did not start"));
}

DefaultSetupFloor::~DefaultSetupFloor()
{
    // End of input ends the child's loop. The child works on the copy in `directory_`, so it is
    // waited for, and killed after 30 seconds, before that directory is removed.
    child_.closeWriteChannel();
    if (!child_.waitForFinished(30000)) {
        child_.kill();
        child_.waitForFinished(5000);
    }
}

double DefaultSetupFloor::seconds(FloorTask task)
{
    child_.write(QByteArray(taskName(task)) + '\n');
    // Output may arrive in pieces, so this waits until a whole line is there.
    while (!child_.canReadLine())
        check(child_.waitForReadyRead(taskMilliseconds),
                QStringLiteral("the default set-up's floor gave no answer to %1").arg(taskName(task)));
    bool ok = false;
    const double seconds = child_.readLine().trimmed().toDouble(&ok);
    check(ok, QStringLiteral("the default set-up's floor failed at %1").arg(taskName(task)));
    return seconds;
}

int runDefaultSetupFloor(const QString &database, const QString &planFile)
{
    sql::ConnectionParams params;
    params.database = database;
    params.user = QStringLiteral("SYSDBA");
    // Lives across the loop, so that the attachment it keeps serves later tasks too.
    FloorTasks tasks(params, FloorPlan::read(planFile));
    std::string line;
    while (std::getline(std::cin, line)) {
        std::printf("%.6f\n", tasks.seconds(taskNamed(QByteArray::fromStdString(line))));
        // Output to a pipe is buffered; without the flush the parent would wait for the answer and
        // the child for the next task.
        std::fflush(stdout);
    }
    return 0;
}

} // namespace redeem::bench
