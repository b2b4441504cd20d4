/*
 * Builds a temporary host directory with its own database, runs one of several host programs there
 * as a child process, and turns its output and the probe's log into a HostRun. The constructor
 * does the layout once, after which run may be called repeatedly, each time with a fresh log and
 * environment. The log serves two purposes: runHost polls it to decide when to send a signal, and
 * run parses it after the host has ended. The remaining methods read back what a host left in the
 * database and in Bill.ini.
 */
#include "module_host.h"

#include "platform/error.h"
#include "platform/settings/ini_file.h"
#include "platform/sql/connection.h"
#include "schema/module_database.h"
#include "support/host_files.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <csignal>

namespace redeem::test {
namespace {

// Test programs, the module, the hosts and the fixtures share one folder.
QString binaryPath(const char *name)
{
    return QCoreApplication::applicationDirPath() + u'/' + QString::fromLatin1(name);
}

// Throws because the layout happens in a constructor, where GoogleTest's fatal assertions cannot
// be used.
void require(bool done, const QString &what)
{
    if (!done)
        throw Error(QStringLiteral("Cannot lay out the host directory: %1").arg(what));
}

// The probe writes a line break as "\n" and a backslash as "\\".
QString unescaped(const QString &text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // One pass from left to right keeps the two escapes apart: an escaped backslash followed
        // by the letter n stays a backslash and an n, where two separate replacements could make a
        // line break of it. A single backslash at the very end is kept as it is.
        if (text[i] == u'\\' && i + 1 < text.size()) {
            ++i;
            plain += text[i] == u'n' ? QChar(u'\n') : text[i];
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// An X display number that nothing listens on, neither as a socket file nor
// in the abstract namespace.
QString silentX11Display()
{
    QFile sockets(QStringLiteral("/proc/net/unix"));
    // If the list cannot be read it counts as empty, and only the socket files are then checked.
    const QByteArray listening = sockets.open(QIODevice::ReadOnly) ? sockets.readAll() : QByteArray();
    for (int number = 97;; ++number) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        // The line break closes the name, so that X97 is not taken as used because X970 is. The
        // number is not reserved, only free at this moment.
        if (!QFile::exists(socket) && !listening.contains(socket.toLatin1() + '\n'))
            return QStringLiteral(":%1").arg(number);
    }
}

// A log that does not exist yet counts as no windows, which is normal while the host is still
// starting.
int windowsReported(const QString &logPath)
{
    QFile log(logPath);
    return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("window\t")) : 0;
}

// The host as a user's session starts it: the signals that ask a process to
// end do what the system does by default, and none is held back.
void defaultSignalActions()
{
    // This runs in the child between fork and exec, where only async-signal-safe calls are
    // allowed, so nothing here may allocate or use Qt. Ignored and blocked signals would otherwise
    // be inherited through exec, and the host might never react to the one sent to it.
    sigset_t held;
    sigemptyset(&held);
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        std::signal(signalNumber, SIG_DFL);
        sigaddset(&held, signalNumber);
    }
    sigprocmask(SIG_UNBLOCK, &held, nullptr);
}

// Runs the host to its end, bounded; with `signal` set, sends it once the
// probe has reported window `window` and then gives the host 5 seconds.
ProcessOutcome runHost(const QString &program, const QStringList &arguments,
                       const QProcessEnvironment &environment, const QString &logPath, int signal, int window,
                       int seconds)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier(&defaultSignalActions);
    process.start(program, arguments);
    ProcessOutcome outcome;
    if (!process.waitForStarted()) {
        outcome.errors = process.errorString();
        return outcome;
    }
    // One limit covers both the wait for the window and the wait for the end.
    QDeadlineTimer bound(seconds * 1000);
    if (signal) {
        // Waiting 20 milliseconds for the end doubles as the pause between two looks at the log,
        // and a host that ends early stops the loop at once.
        while (windowsReported(logPath) < window && !bound.hasExpired() && !process.waitForFinished(20)) {
        }
        // The signal is sent only at exactly the expected count. If more windows were reported, or
        // the host has already ended, none is sent and the original limit stays.
        if (process.state() == QProcess::Running && windowsReported(logPath) == window) {
            ::kill(pid_t(process.processId()), signal);
            bound.setRemainingTime(5000);
        }
    }
    return finishBounded(process, int(bound.remainingTime()));
}

} // namespace

// directory_ is built from root_, so root_ has to be declared before it in the class.
ModuleHost::ModuleHost() : directory_(root_.path() + QStringLiteral("/host/"))
{
    require(root_.isValid(), root_.errorString());
    require(QDir().mkpath(directory_), directory_);
    // The hosts are copied, not linked, because on Linux a program finds its own directory with
    // links resolved and would take the folder of the test programs for its own.
    for (const char *name : {"c_host", "redeem-host", "qt_host"})
        require(QFile::copy(binaryPath(name), directory_ + QString::fromLatin1(name)),
                QString::fromLatin1(name));
    for (const char *name : {"libRedeem.so", "redeem-spawn"})
        require(QFile::link(binaryPath(name), directory_ + QString::fromLatin1(name)),
                QString::fromLatin1(name));
    writeWindowFiles(directory_);
    // The definition must name the same database in which the tables are created next, or the
    // module would open another one.
    writeConnectionDefinition(directory_, database_.params().database);
    schema::createModuleTables(database_.params(), schema::Contents::WithDemoData);
}

HostRun ModuleHost::run(const HostRunOptions &options) const
{
    const QString logPath = root_.filePath(QStringLiteral("probe.log"));
    // Windows left in the log from an earlier run would be counted by runHost and bring the signal
    // too early.
    QFile::remove(logPath);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Everything that chooses a display or steers the probe is removed first, so a run depends on
    // its options and not on the session that started the tests.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM",
                             "REDEEM_PROBE_LEAVE_OPEN", "REDEEM_PROBE_RESOURCES", "LD_PRELOAD"})
        environment.remove(QString::fromLatin1(name));
    switch (options.screen) {
    case Screen::Offscreen:
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        break;
    case Screen::SilentX11:
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), silentX11Display());
        break;
    case Screen::X11:
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), options.x11Display);
        break;
    case Screen::None:
        break;
    }
    // A signal takes precedence over probeCloses. With two calls the variable is "2", and runHost
    // is given the same number as the window to wait for.
    if (options.signal)
        environment.insert(QStringLiteral("REDEEM_PROBE_LEAVE_OPEN"), QString::number(options.calls));
    else if (!options.probeCloses)
        environment.insert(QStringLiteral("REDEEM_PROBE_LEAVE_OPEN"), QStringLiteral("1"));
    environment.insert(QStringLiteral("REDEEM_PROBE_LOG"), logPath);
    if (options.resources)
        environment.insert(QStringLiteral("REDEEM_PROBE_RESOURCES"), QStringLiteral("1"));

    const QString module = directory_ + QStringLiteral("libRedeem.so");
    const QString probe = binaryPath("libwindowprobe.so");
    const QString calls = QString::number(options.calls);
    // The three Qt variants share this program and are told apart by their first argument.
    QString program = directory_ + QStringLiteral("qt_host");
    QStringList arguments;
    switch (options.host) {
    case HostProgram::C:
        program = directory_ + QStringLiteral("c_host");
        arguments = {module, calls, probe};
        break;
    case HostProgram::Redeem:
        program = directory_ + QStringLiteral("redeem-host");
        // This host is started without arguments, so the probe cannot be named to it and is
        // preloaded instead.
        environment.insert(QStringLiteral("LD_PRELOAD"), probe);
        break;
    case HostProgram::QtCore:
        arguments = {QStringLiteral("core"), module, calls};
        break;
    case HostProgram::QtGui:
        arguments = {QStringLiteral("gui"), module, calls};
        break;
    case HostProgram::QtWidgets:
        arguments = {QStringLiteral("widgets"), module, calls, probe};
        break;
    }

    HostRun run;
    run.process =
        runHost(program, arguments, environment, logPath, options.signal, options.calls, options.seconds);
    // The rest of such a line is kept as text, so "ShowForm returned 1" adds "1".
    const QString returned = QStringLiteral("ShowForm returned ");
    for (const QString &line : run.process.output.split(u'\n'))
        if (line.startsWith(returned))
            run.results << line.mid(returned.size());

    QFile log(logPath);
    // A run without a log is not an error here; its lists simply stay empty.
    if (log.open(QIODevice::ReadOnly)) {
        for (const QString &line : QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            QStringList fields = line.split(u'\t');
            const QString kind = fields.takeFirst();
            // Unescaping comes after both splits, so a line break restored inside a field cannot
            // be mistaken for the end of a record.
            for (QString &field : fields)
                field = unescaped(field);
            // Missing or unreadable numbers become 0. Any kind other than "resources" and "box" is
            // stored as a window.
            if (kind == QLatin1String("resources"))
                run.resources.append({fields.value(0).toLongLong(), fields.value(1).toInt()});
            else
                (kind == QLatin1String("box") ? run.boxes : run.windows) << fields;
        }
    }
    return run;
}

QStringList ModuleHost::registrations() const
{
    const data::RecordTable rows =
        sql::Connection(database_.params())
            .query(QStringLiteral("select FORM_NAME, FORM_CAPTION, MASTER_TABLE from "
                                  "SYS_FORMDATA order by FORM_NAME"));
    // Each row becomes one string with its columns joined by a bar, and the query's sorting makes
    // the list comparable as a whole.
    QStringList found;
    for (const QList<QVariant> &row : rows.rows)
        found << row[0].toString() + u'|' + row[1].toString() + u'|' + row[2].toString();
    return found;
}

QString ModuleHost::rememberedTick() const
{
    // The fallback text lets a caller tell a key that was never written from one that is empty.
    return settings::IniFile(directory_ + QStringLiteral("Bill.ini"))
        .readString(QStringLiteral("FormRedeem"), QStringLiteral("acc_check"), QStringLiteral("<missing>"));
}

} // namespace redeem::test
