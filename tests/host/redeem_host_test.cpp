/*
 * Runs the built host programs as child processes and judges each by its exit status, exit code
 * and printed text. A test takes an environment from the helpers, which settle whether the child
 * finds a display and whether a library is preloaded to close its window, and passes it to run,
 * which returns an Outcome. Cases that need a host with a chosen module, or with none, first lay
 * out a directory inside a QTemporaryDir, which has to outlive the child. The tests depend on no
 * order among themselves and share only the directory of built programs.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString binDirectory = QStringLiteral(REDEEM_BIN_DIR "/");

// The defaults describe a failed run, so an Outcome of which run filled in only the error text
// cannot pass for a normal exit with code 0.
struct Outcome {
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString output;
    QString errors;
};

QProcessEnvironment offscreen()
{
    // Starting from the inherited environment keeps search paths and the like; insert replaces a
    // platform that was already set, so the child opens no window on a developer's screen.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// The module's modal window is closed by the fixture library a moment after
// it opens; the host cannot tell it from a user's close.
QProcessEnvironment offscreenWithAutoClose()
{
    QProcessEnvironment environment = offscreen();
    // The loader brings this library into the child before main runs. Without it the modal window
    // would stay open until run gives up.
    environment.insert(QStringLiteral("LD_PRELOAD"), binDirectory + QStringLiteral("libautoclose.so"));
    return environment;
}

QProcessEnvironment withoutDisplay()
{
    // Each of these can lead Qt to a platform or a display, so one left over from a desktop
    // session would make the no-display case depend on where the tests run.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// An X display that nothing here listens on.
QProcessEnvironment silentX11Display()
{
    // Built on the stripped environment so that xcb and :97 are the only display settings the
    // child sees.
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    return environment;
}

Outcome run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Outcome outcome;
    // The limit is 120000 ms, two minutes. A program that could not be started also ends up here,
    // since waitForFinished returns false for it too.
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed child to be gone before the QProcess is destroyed.
        process.waitForFinished();
        outcome.errors = QStringLiteral("did not finish");
        return outcome;
    }
    outcome.exitStatus = process.exitStatus();
    outcome.exitCode = process.exitCode();
    // QProcess collects both channels while it waits, so a child that prints a lot does not block
    // on a full pipe, and all its text is here once it has ended.
    outcome.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

// A host directory of its own: a copy of redeem-host, and whatever library
// the case puts there as libRedeem.so.
QString makeHostDirectory(const QTemporaryDir &root, const QString &name, const QString &moduleSource)
{
    // The closing slash lets callers append file names directly. The name must be new under the
    // root, because QFile::copy does not overwrite. Checks are EXPECT because an ASSERT cannot be
    // used in a function that returns a value.
    const QString directory = root.filePath(name) + u'/';
    EXPECT_TRUE(QDir().mkpath(directory));
    EXPECT_TRUE(
        QFile::copy(binDirectory + QStringLiteral("redeem-host"), directory + QStringLiteral("redeem-host")));
    // An empty source leaves the host without a module, which several refusal cases rely on.
    if (!moduleSource.isEmpty()) {
        EXPECT_TRUE(QFile::copy(moduleSource, directory + QStringLiteral("libRedeem.so")));
    }
    return directory;
}

TEST(CHost, LoadsCallsShowFormThreeTimesAndUnloads)
{
    // The closing library is passed as an argument here instead of being preloaded, hence the
    // plain offscreen environment.
    const Outcome outcome = run(binDirectory + QStringLiteral("c_host"),
                                {binDirectory + QStringLiteral("libRedeem.so"), QStringLiteral("3"),
                                 binDirectory + QStringLiteral("libautoclose.so")},
                                offscreen());
    EXPECT_EQ(outcome.exitStatus, QProcess::NormalExit) << outcome.errors.toStdString();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    // The whole output is compared, so a missing call, an extra one or a stray line fails the
    // test, as does an unload reported before the last call.
    EXPECT_EQ(outcome.output, QStringLiteral("ShowForm returned 0\nShowForm returned 0\n"
                                             "ShowForm returned 0\nunloaded\n"));
}

TEST(RedeemHost, RunsTheModuleBesideItAndExitsNormally)
{
    const Outcome outcome = run(binDirectory + QStringLiteral("redeem-host"), {}, offscreenWithAutoClose());
    EXPECT_EQ(outcome.exitStatus, QProcess::NormalExit) << outcome.errors.toStdString();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
}

TEST(RedeemHost, RefusesClearlyWhenItCannotRun)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bare = makeHostDirectory(root, QStringLiteral("bare"), {});
    // The library is copied under the name the host looks for, so it is found and loaded, and only
    // the look-up of ShowForm fails.
    const QString wrongLibrary = makeHostDirectory(root, QStringLiteral("wrong library"),
                                                   binDirectory + QStringLiteral("libCompanionNoEntry.so"));
    const QString demo = makeHostDirectory(root, QStringLiteral("existing demo"), {});

    // One way of starting the host and the refusal expected: in the table, code 1 means that it
    // could not run and code 2 that its arguments were wrong. Every message part must occur
    // somewhere in the error text, in no set order.
    struct Case {
        const char *name;
        QString program;
        QStringList arguments;
        QProcessEnvironment environment;
        int exitCode;
        QStringList messageParts;
    };
    const Case cases[] = {
        {"module missing",
         bare + QStringLiteral("redeem-host"),
         {},
         offscreen(),
         1,
         {bare + QStringLiteral("libRedeem.so"), QStringLiteral("cannot open shared object file")}},
        {"module without ShowForm",
         wrongLibrary + QStringLiteral("redeem-host"),
         {},
         offscreen(),
         1,
         {wrongLibrary + QStringLiteral("libRedeem.so"), QStringLiteral("undefined symbol: ShowForm")}},
        // The display is checked before the missing module is noticed.
        {"no display",
         bare + QStringLiteral("redeem-host"),
         {},
         withoutDisplay(),
         1,
         {QStringLiteral("no display"), QStringLiteral("QT_QPA_PLATFORM")}},
        {"X display that does not answer",
         bare + QStringLiteral("redeem-host"),
         {},
         silentX11Display(),
         1,
         {QStringLiteral("\":97\" does not answer")}},
        // An existing demo directory is used as it is: its own host runs, and
        // finds no module there.
        {"existing demo directory",
         bare + QStringLiteral("redeem-host"),
         {QStringLiteral("--demo"), demo},
         offscreen(),
         1,
         {demo + QStringLiteral("libRedeem.so")}},
        {"unknown argument",
         bare + QStringLiteral("redeem-host"),
         {QStringLiteral("--show")},
         offscreen(),
         2,
         {QStringLiteral("usage: redeem-host [--demo DIR]")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(c.program, c.arguments, c.environment);
        // A refusal has to be an orderly exit; a crash would show here even if its text happened
        // to match.
        EXPECT_EQ(outcome.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        for (const QString &part : c.messageParts)
            EXPECT_TRUE(outcome.errors.contains(part))
                << outcome.errors.toStdString() << " lacks " << part.toStdString();
    }
}

TEST(RedeemHost, DemoLaysOutANewDirectoryAndRunsFromIt)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Only a path so far: the host has to create the directory itself, unlike the existing demo
    // directory above.
    const QString demo = root.filePath(QStringLiteral("demo"));
    const Outcome outcome = run(binDirectory + QStringLiteral("redeem-host"),
                                {QStringLiteral("--demo"), demo}, offscreenWithAutoClose());
    EXPECT_EQ(outcome.exitStatus, QProcess::NormalExit);
#ifdef REDEEM_HAVE_DEMO
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    for (const char *name : {"redeem-host", "libRedeem.so", "redeem-spawn"})
        EXPECT_TRUE(QFile::exists(demo + u'/' + QString::fromLatin1(name))) << name;
    // The host is run from this directory, so the copy must have kept its execute permission.
    EXPECT_TRUE(QFileInfo(demo + QStringLiteral("/redeem-host")).isExecutable());
#else
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errors.contains(QStringLiteral("the demo is not available")))
        << outcome.errors.toStdString();
    // A build without the demo must refuse before it creates anything at the path.
    EXPECT_FALSE(QFile::exists(demo));
#endif
}

} // namespace
