// "傳票開啟": the voucher number handed over in public.ini, then the voucher
// library opened, whatever the number; a missing library reported as such
// after public.ini has been written.

#include "handoff/voucher_viewing.h"
#include "platform/os/host_directory.h"
#include "platform/settings/ini_file.h"
#include "support/bounded_process.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace redeem::handoff {
namespace {

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The voucher number in public.ini of `hostDirectory`.
QString handedOver(const QString &hostDirectory)
{
    return settings::IniFile(hostDirectory + QStringLiteral("public.ini"))
        .readString(QStringLiteral("ACCBILL"), QStringLiteral("MASTERBILLID"), QStringLiteral("<none>"));
}

// What the voucher library records of each opening: the number it read.
QStringList receivedNumbers(const QString &log)
{
    QStringList numbers;
    for (const QByteArray &line : fileContent(log).split('\n'))
        if (!line.isEmpty())
            numbers
                << QJsonDocument::fromJson(line).object().value(QStringLiteral("MASTERBILLID")).toString();
    return numbers;
}

TEST(VoucherViewing, HandsTheNumberOverInPublicIniAndOpensTheLibrary)
{
    QTemporaryDir host;
    ASSERT_TRUE(host.isValid());
    const QString hostDirectory = host.path() + u'/';
    const QString log = host.filePath(QStringLiteral("standins.log"));
    // The voucher library beside this program reads the host files of ours.
    qputenv("REDEEM_STANDIN_HOST_DIRECTORY", QFile::encodeName(hostDirectory));
    qputenv("REDEEM_STANDIN_LOG", QFile::encodeName(log));
    for (const QString &number : {QStringLiteral("V202612170001"), QString()}) {
        // The library's voucher window is closed once it is up.
        int closed = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&closed] {
            if (QWidget *shown = QApplication::activeModalWidget()) {
                shown->close();
                ++closed;
            }
        });
        closer.start(10);
        openVoucher(hostDirectory, number);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(handedOver(hostDirectory), number);
    }
    EXPECT_EQ(receivedNumbers(log), (QStringList{QStringLiteral("V202612170001"), QString()}));
    qunsetenv("REDEEM_STANDIN_HOST_DIRECTORY");
    qunsetenv("REDEEM_STANDIN_LOG");
}

TEST(VoucherViewing, AMissingLibraryIsReportedAfterPublicIniIsWritten)
{
    QTemporaryDir host;
    ASSERT_TRUE(host.isValid());
    const QString viewer = host.filePath(QStringLiteral("voucher_viewer"));
    ASSERT_TRUE(QFile::copy(os::hostDirectory() + QStringLiteral("voucher_viewer"), viewer));
    const test::ProcessOutcome outcome =
        test::runBounded(viewer, {QStringLiteral("V9")}, QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(outcome.finished) << outcome.errors.toStdString();
    EXPECT_EQ(outcome.output, QStringLiteral("Unable to Load DLL.\n"));
    EXPECT_EQ(handedOver(host.path() + u'/'), QStringLiteral("V9"));
}

} // namespace
} // namespace redeem::handoff
