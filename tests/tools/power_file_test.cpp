/*
 * Checks that setWindowRights, asked for a right the table lacks, throws an Error naming both the
 * right and the path, and leaves the bytes of the file as they were.
 */
#include "admin/power_file.h"
#include "platform/data/saved_record_set_file.h"
#include "platform/error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace redeem;

namespace {

TEST(PowerFile, RightThatTheTableLacksIsAnErrorNamingItAndTheFileStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Power.dat"));
    // This call creates the file, so there are bytes to compare after the failing one.
    admin::setWindowRights(path, QStringLiteral("FormRedeem"), {{QStringLiteral("S_EDIT"), 1}});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed here because the same QFile is opened again below.
    file.close();

    try {
        admin::setWindowRights(path, QStringLiteral("FormRedeem"), {{QStringLiteral("S_EXPORT"), 1}});
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"S_EXPORT\""))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

} // namespace
