/*
 * Launches a recorder program from a throwaway host directory and checks what reached it. The
 * fixture copies the launch helper and the recorder there and names two files through the
 * environment: the record to write and the gate to wait for. One test opens the gate only after
 * start() has returned, then compares the recorded arguments with those given; the other passes
 * start() programs that cannot run and expects false. Both check after each launch that this
 * process is left without a child.
 */
#include "platform/os/detached_program_launcher.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

using redeem::os::DetachedProgramLauncher;

const QString binDirectory = QStringLiteral(REDEEM_BIN_DIR "/");

// True when this process has no child at all, running or dead and unreaped.
bool hasNoChildren()
{
    int status = 0;
    // WNOHANG keeps this from blocking. A running child gives 0 and a dead one its pid, so only -1
    // with ECHILD means there is none.
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// Reads the file the stand-in program writes once it is let through its gate;
// a generous limit only keeps a broken launcher from hanging the test.
QByteArrayList awaitRecordedArguments(const QString &path)
{
    QDeadlineTimer limit(30000);
    while (!QFile::exists(path) && !limit.hasExpired())
        QThread::msleep(10);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QByteArrayLiteral("<nothing recorded>")};
    // Splitting at the terminators keeps empty arguments as entries: "a\0\0b\0" gives "a", "", "b"
    // and one empty piece at the end.
    QByteArrayList entries = file.readAll().split('\0');
    entries.removeLast(); // after the last entry's terminator
    return entries;
}

// A host directory whose path holds blanks, with the launch helper and a
// stand-in program that records its argument vector.
class DetachedProgramLauncherTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        // A shell would split this name at the blank and the semicolon and run the $(x), so the
        // directory itself tests the quoting too.
        hostDirectory_ = root_.filePath(QStringLiteral("host dir; $(x)")) + u'/';
        ASSERT_TRUE(QDir().mkpath(hostDirectory_));
        ASSERT_TRUE(QFile::copy(binDirectory + QStringLiteral("redeem-spawn"),
                                hostDirectory_ + QStringLiteral("redeem-spawn")));
        ASSERT_TRUE(QFile::copy(binDirectory + QStringLiteral("argv-recorder"),
                                hostDirectory_ + QStringLiteral("argv-recorder")));
        // The recorder gets these by inheritance, so they have to be set before start() is called.
        qputenv("REDEEM_ARGV_FILE", QFile::encodeName(recordPath()));
        qputenv("REDEEM_ARGV_GATE", QFile::encodeName(gatePath()));
    }
    void TearDown() override
    {
        qunsetenv("REDEEM_ARGV_FILE");
        qunsetenv("REDEEM_ARGV_GATE");
    }

    QString recordPath() const { return root_.filePath(QStringLiteral("argv")); }
    QString gatePath() const { return root_.filePath(QStringLiteral("gate")); }
    QString markerPath() const { return root_.filePath(QStringLiteral("marker")); }
    void openGate() const { QFile(gatePath()).open(QIODevice::WriteOnly); }
    void resetRecord() const
    {
        // An old record would end the next wait at once, and an old gate would let the next
        // program through before start() returns.
        QFile::remove(recordPath());
        QFile::remove(gatePath());
    }

    QTemporaryDir root_;
    QString hostDirectory_;
};

TEST_F(DetachedProgramLauncherTest, ProgramGetsExactlyTheArgumentsAndIsNotAwaited)
{
    const QString marker = markerPath();
    // The last case holds what a shell or a joined command line would alter: doubled and trailing
    // blanks, an empty argument, quotes, command substitutions, a glob and non-ASCII text.
    const QStringList cases[] = {
        {},
        {QStringLiteral("202401050001"), QStringLiteral("S")},
        {QStringLiteral("FormRedeem"), QStringLiteral("two  blanks "), QString(),
         QStringLiteral("it's \"quoted\""), QStringLiteral("; touch ") + marker,
         QStringLiteral("$(touch ") + marker + u')', QStringLiteral("`touch ") + marker + u'`',
         QStringLiteral("*"), QStringLiteral("應付票據")},
    };
    DetachedProgramLauncher launcher(hostDirectory_);
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(u'|').toStdString());
        resetRecord();
        // The program waits behind its gate until start() has returned, so a
        // launcher that waited for it would see it give up and record nothing.
        ASSERT_TRUE(launcher.start(QStringLiteral("Argv-Recorder.exe"), arguments));
        // Checked while the gate is still closed, so a program waiting there must already be
        // detached from this process.
        EXPECT_TRUE(hasNoChildren());
        openGate();

        // The first entry is the program's full path under its converted name: "Argv-Recorder.exe"
        // is started as "argv-recorder".
        QByteArrayList expected{QFile::encodeName(hostDirectory_ + QStringLiteral("argv-recorder"))};
        for (const QString &argument : arguments)
            expected.append(argument.toLocal8Bit());
        EXPECT_EQ(awaitRecordedArguments(recordPath()), expected);
    }
    // The marker would exist if a shell had run one of the touch texts.
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(DetachedProgramLauncherTest, ProgramThatCannotStartReportsFalseQuietly)
{
    // A file created this way has no execute permission; its first line would otherwise make it a
    // runnable script.
    QFile notExecutable(hostDirectory_ + QStringLiteral("notexecutable"));
    ASSERT_TRUE(notExecutable.open(QIODevice::WriteOnly));
    notExecutable.write("#!/bin/sh\n");
    notExecutable.close();
    ASSERT_TRUE(QDir().mkpath(hostDirectory_ + QStringLiteral("folder")));
    const QString withoutHelper = root_.filePath(QStringLiteral("without helper")) + u'/';
    ASSERT_TRUE(QDir().mkpath(withoutHelper));
    ASSERT_TRUE(QFile::copy(binDirectory + QStringLiteral("argv-recorder"),
                            withoutHelper + QStringLiteral("argv-recorder")));

    struct Case {
        const char *name;
        QString directory;
        const char *fileName;
    };
    // "NotExecutable.exe" leads to the file "notexecutable", while the names without .exe are used
    // as they stand.
    const Case cases[] = {
        {"missing program", hostDirectory_, "Missing.exe"},
        {"program not executable", hostDirectory_, "NotExecutable.exe"},
        {"program is a folder", hostDirectory_, "folder"},
        {"no launch helper beside the program", withoutHelper, "argv-recorder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DetachedProgramLauncher launcher(c.directory);
        // Starts as true so that a throw, which leaves it unassigned, fails the check below as
        // well.
        bool started = true;
        EXPECT_NO_THROW(started = launcher.start(QString::fromUtf8(c.fileName), {QStringLiteral("x")}));
        EXPECT_FALSE(started);
        EXPECT_TRUE(hasNoChildren());
    }
}

} // namespace
