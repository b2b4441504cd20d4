// Several processes on one embedded demo database while a window is open on
// it: a second window, the admin tool creating a database beside it, and
// isql-fb. The first window is the demo's own first run, whose process made
// the database before it became the window.

#include "support/bounded_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace redeem::test {
namespace {

const QString binDirectory = QStringLiteral(REDEEM_BIN_DIR "/");
// Bounds each wait on its own, not the test as a whole.
constexpr int boundMilliseconds = 60000;

// The documents a window showed, from the probe's log: "number|lines" each.
QStringList documentsIn(const QString &logPath)
{
    // A log that cannot be opened gives the same empty list as one without documents, so the test
    // also checks the number found. A line with the tab-separated fields document, 202612170001
    // and 2 becomes "202612170001|2"; lines with another first field or another number of fields
    // are passed over.
    QFile log(logPath);
    QStringList documents;
    if (!log.open(QIODevice::ReadOnly))
        return documents;
    for (const QString &line : QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() == 3 && fields[0] == QLatin1String("document"))
            documents << fields[1] + u'|' + fields[2];
    }
    return documents;
}

// Polled while the window's process may not have made its log yet; a missing file counts as not
// reported. The newline in front ties the word to the start of a line, and so also asks for at
// least one line before it.
bool windowReported(const QString &logPath)
{
    QFile log(logPath);
    return log.open(QIODevice::ReadOnly) && log.readAll().contains("\nwindow\t");
}

// A host run on the offscreen platform with the probe, which browses every
// document; it closes the window at once, or once `closeWhen` exists.
QProcessEnvironment probed(const QString &logPath, const QString &closeWhen = {})
{
    // Settings of the surrounding session, and the engine variables of this process, must not
    // reach the child, or its window and its database engine would depend on them.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"DISPLAY", "WAYLAND_DISPLAY", "REDEEM_PROBE_LEAVE_OPEN", "FIREBIRD", "FIREBIRD_LOCK"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LD_PRELOAD"), binDirectory + QStringLiteral("libwindowprobe.so"));
    environment.insert(QStringLiteral("REDEEM_PROBE_LOG"), logPath);
    environment.insert(QStringLiteral("REDEEM_PROBE_DOCUMENTS"), QStringLiteral("1"));
    if (!closeWhen.isEmpty())
        environment.insert(QStringLiteral("REDEEM_PROBE_CLOSE_WHEN"), closeWhen);
    return environment;
}

// The environment without anything this process settled for its own engine.
QProcessEnvironment plain()
{
    // Used for the command-line tools, so the display variables may stay; only the two engine
    // variables are taken out.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("FIREBIRD"));
    environment.remove(QStringLiteral("FIREBIRD_LOCK"));
    return environment;
}

// `redeem-admin isql-env` prints "export NAME='value'" lines.
QProcessEnvironment withExports(QProcessEnvironment environment, const QString &exports)
{
    // The environment is a copy, so the caller's stays as it was. The line export FIREBIRD='/a=b'
    // is cut after "export " and split at the first equals sign, giving the name FIREBIRD and the
    // value /a=b. Every single quote is dropped, so this suits only values that contain none.
    for (const QString &line : exports.split(u'\n', Qt::SkipEmptyParts)) {
        const QString assignment = line.mid(QStringLiteral("export ").size());
        const qsizetype equals = assignment.indexOf(u'=');
        environment.insert(assignment.left(equals), assignment.mid(equals + 1).remove(u'\''));
    }
    return environment;
}

// Returns void because ASSERT_TRUE leaves the function by a plain return. A failed open therefore
// ends this function but not the test that called it.
void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// The demo's first window: started, and ended by its PID whatever happens.
class OpenWindow {
  public:
    // Returns without waiting for the window; the test has to wait for the probe's log before it
    // relies on the database.
    OpenWindow(const QString &demo, const QString &logPath, const QString &closeWhen)
    {
        process_.setProcessEnvironment(probed(logPath, closeWhen));
        process_.start(binDirectory + QStringLiteral("redeem-host"), {QStringLiteral("--demo"), demo});
    }
    ~OpenWindow()
    {
        // A failed ASSERT leaves the test with the window still open. The child is killed and
        // waited for here, before the temporary directory, which the test declares earlier and
        // which is thus destroyed later, is removed.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    OpenWindow(const OpenWindow &) = delete;
    OpenWindow &operator=(const OpenWindow &) = delete;

    QProcess &process() { return process_; }
    // Reading empties the buffer, so a second call returns only what arrived since the first.
    QString transcript() { return QString::fromUtf8(process_.readAllStandardError()); }

  private:
    QProcess process_;
};

// Tries the condition every 50 ms, and before the limits, so one that already holds succeeds even
// if the process is over. It gives up after the bound, or once QProcess reports the process as not
// running.
bool waitFor(const std::function<bool()> &condition, QProcess &process)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > boundMilliseconds || process.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(50);
    }
    return true;
}

TEST(SharedDemoDatabase, OtherProcessesUseItBesideAnOpenWindow)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString demo = root.filePath(QStringLiteral("demo"));
    const QString database = demo + QStringLiteral("/demo.fdb");
    const QString firstLog = root.filePath(QStringLiteral("first.log"));
    const QString closeFirst = root.filePath(QStringLiteral("close-first"));

    // The file closeFirst does not exist yet, which keeps this window open through all the steps
    // below until the test writes it.
    OpenWindow first(demo, firstLog, closeFirst);
    ASSERT_TRUE(waitFor([&] { return windowReported(firstLog); }, first.process()))
        << first.transcript().toStdString();
    // Read only once the window line is in the log, so this counts on the probe having written the
    // document lines before it. The list is the reference for the second window.
    const QStringList documents = documentsIn(firstLog);
    EXPECT_EQ(documents.size(), 3) << documents.join(u' ').toStdString();

    const QString secondLog = root.filePath(QStringLiteral("second.log"));
    // Runs the host that the first run laid out in the demo directory, without --demo. No closing
    // file is given, so the probe closes this window at once.
    const ProcessOutcome second =
        runBounded(demo + QStringLiteral("/redeem-host"), {}, probed(secondLog), boundMilliseconds);
    // A process stuck waiting for the other's locks is what the bound is for, so finishing is
    // checked before the exit code means anything.
    ASSERT_TRUE(second.finished) << "the second window hangs";
    EXPECT_EQ(second.exitCode, 0) << second.errors.toStdString();
    EXPECT_EQ(documentsIn(secondLog), documents) << second.errors.toStdString();

    // Beside the database, so that it meets the window's engine in the same
    // lock directory.
    const QString other = demo + QStringLiteral("/other.fdb");
    const ProcessOutcome created =
        runBounded(binDirectory + QStringLiteral("redeem-admin"), {QStringLiteral("create-database"), other},
                   plain(), boundMilliseconds);
    ASSERT_TRUE(created.finished) << "creating a database beside the window hangs";
    EXPECT_EQ(created.exitCode, 0) << created.errors.toStdString();
    EXPECT_TRUE(QFile::exists(other));

    // isql-fb is optional: where it is not installed, this part is skipped and the rest of the
    // test still counts.
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (!isql.isEmpty()) {
        const ProcessOutcome exports = runBounded(binDirectory + QStringLiteral("redeem-admin"),
                                                  {QStringLiteral("isql-env"), database}, plain());
        ASSERT_EQ(exports.exitCode, 0) << exports.errors.toStdString();
        // Gives isql-fb the engine settings that redeem-admin prints for this database; plain()
        // has removed the inherited ones, so without these it would fall back to its own defaults.
        const QProcessEnvironment shared = withExports(plain(), exports.output);
        const QString script = root.filePath(QStringLiteral("script.sql"));
        // The count has to come first, because create database moves the isql session on to the
        // new file.
        writeFile(script, QStringLiteral("select count(*) as DOCUMENTS from REDEEM_MASTER;\n"
                                         "create database '%1/isql.fdb' user 'SYSDBA';\n")
                              .arg(demo));
        const ProcessOutcome query =
            runBounded(isql,
                       {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                        QStringLiteral("-i"), script, database},
                       shared, boundMilliseconds);
        ASSERT_TRUE(query.finished) << "isql-fb hangs";
        EXPECT_EQ(query.exitCode, 0) << query.errors.toStdString();
        // isql prints the column name, a row of equals signs and then the value. The white space
        // required after the 3 keeps a count such as 30 from matching.
        EXPECT_TRUE(query.output.contains(QRegularExpression(QStringLiteral("DOCUMENTS\\s+=+\\s+3\\s"))))
            << query.output.toStdString() << query.errors.toStdString();
        EXPECT_TRUE(QFile::exists(demo + QStringLiteral("/isql.fdb"))) << query.errors.toStdString();
    }

    // The file's existence is the signal, so it can be empty. Written only now, so that every step
    // above ran beside an open window.
    writeFile(closeFirst, {});
    ASSERT_TRUE(first.process().waitForFinished(boundMilliseconds)) << "the first window does not close";
    EXPECT_EQ(first.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process().exitCode(), 0) << first.transcript().toStdString();
}

} // namespace
} // namespace redeem::test
