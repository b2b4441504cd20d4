// The shared log file as every window on a machine appends to it: whole
// lines, none lost, rotated to "<file>.1" at its size, also while other
// processes append.

#include "platform/os/shared_log_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <memory>
#include <sys/resource.h>

using redeem::os::appendLine;
using redeem::os::rotatedLogPath;

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QByteArray> linesOf(const QString &path)
{
    QList<QByteArray> lines = contentsOf(path).split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

TEST(SharedLogFile, RotatesBeforeTheFileWouldGrowPastItsSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Redeem.log"));
    const qint64 maxBytes = 10;
    // Each step: the line appended, then both files as they are after it.
    struct Step {
        QByteArray line;
        QByteArray file;
        QByteArray rotated;
    };
    const Step steps[] = {
        {"aaaa\n", "aaaa\n", ""},
        {"bbbb\n", "aaaa\nbbbb\n", ""}, // exactly its size
        {"cc\n", "cc\n", "aaaa\nbbbb\n"},
        {"a line longer than the size\n", "a line longer than the size\n", "cc\n"}, // alone in its file
        {"dd\n", "dd\n", "a line longer than the size\n"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.line.toStdString());
        ASSERT_TRUE(appendLine(path, step.line, maxBytes));
        EXPECT_EQ(contentsOf(path), step.file);
        EXPECT_EQ(contentsOf(rotatedLogPath(path)), step.rotated);
    }
}

TEST(SharedLogFile, AWriteCutShortIsTakenBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Redeem.log"));
    const QByteArray line(39, 'x');
    ASSERT_TRUE(appendLine(path, line + '\n', 1000));

    // A file size limit stands in for a full disk: the second line fits
    // only in part.
    rlimit before = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = 60;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool appended = appendLine(path, line + '\n', 1000);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(appended);
    EXPECT_EQ(contentsOf(path), line + '\n');
}

// One appender process, started and waiting for the word to go.
std::unique_ptr<QProcess> startAppender(const QString &path, const QString &writer, int count,
                                        qint64 maxBytes)
{
    auto process = std::make_unique<QProcess>();
    process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/log_appender"),
                   {path, writer, QString::number(count), QString::number(maxBytes)});
    return process;
}

TEST(SharedLogFile, TwoProcessesAppendingAtOnceLoseNoLineThroughRotations)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Redeem.log"));
    // Every line {"writer":"a","n":"000000"} is as long as every other, so a
    // file holds exactly `linesPerFile` lines when it is rotated: 4,000
    // lines make 13 rotations and leave the last 100 in the file and the 300
    // before them in the rotated one. A line lost or written twice anywhere
    // would shift that count; a torn line would not read back whole.
    const int perWriter = 2000;
    const qint64 lineLength = 28;
    const int linesPerFile = 300;
    const std::array<QString, 2> writers = {QStringLiteral("a"), QStringLiteral("b")};
    std::array<std::unique_ptr<QProcess>, 2> appenders;
    for (size_t i = 0; i < writers.size(); ++i) {
        appenders[i] = startAppender(path, writers[i], perWriter, lineLength * linesPerFile);
        ASSERT_TRUE(appenders[i]->waitForStarted());
    }
    for (const auto &appender : appenders) {
        while (!appender->canReadLine())
            ASSERT_TRUE(appender->waitForReadyRead(30000)) << "the appender is not ready";
        ASSERT_EQ(appender->readLine(), QByteArray("ready\n"));
    }
    for (const auto &appender : appenders)
        appender->write("go\n");
    for (const auto &appender : appenders)
        ASSERT_TRUE(appender->waitForBytesWritten(30000));
    std::array<std::pair<qint64, qint64>, 2> spans;
    for (size_t i = 0; i < appenders.size(); ++i) {
        QProcess &appender = *appenders[i];
        if (!appender.waitForFinished(120000))
            appender.kill();
        appender.waitForFinished();
        EXPECT_EQ(appender.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(appender.exitCode(), 0) << appender.readAllStandardError().toStdString();
        const QList<QByteArray> span = appender.readAllStandardOutput().trimmed().split(' ');
        ASSERT_EQ(span.size(), 2);
        spans[i] = {span[0].toLongLong(), span[1].toLongLong()};
    }
    // Otherwise the test would show nothing about appending at once.
    EXPECT_TRUE(spans[0].first < spans[1].second && spans[1].first < spans[0].second)
        << "the appenders did not run at once";

    const QList<QByteArray> rotated = linesOf(rotatedLogPath(path));
    const QList<QByteArray> current = linesOf(path);
    EXPECT_EQ(rotated.size(), linesPerFile);
    EXPECT_EQ(current.size(), (writers.size() * perWriter) % linesPerFile);

    // Each writer's lines that are kept are the last it wrote, in its order.
    QMap<QString, int> next;
    for (const QByteArray &line : rotated + current) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        ASSERT_EQ(line.size() + 1, lineLength) << line.toStdString();
        ASSERT_TRUE(object.contains(QStringLiteral("n"))) << line.toStdString();
        const QString writer = object.value(QStringLiteral("writer")).toString();
        const int n = object.value(QStringLiteral("n")).toString().toInt();
        if (next.contains(writer)) {
            EXPECT_EQ(n, next[writer]) << "writer " << writer.toStdString();
        }
        next[writer] = n + 1;
    }
    for (const QString &writer : next.keys())
        EXPECT_EQ(next[writer], perWriter) << "writer " << writer.toStdString();
}

} // namespace
