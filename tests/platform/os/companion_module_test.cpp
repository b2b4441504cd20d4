#include "platform/os/companion_module.h"

#include "platform/os/host_directory.h"

#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

using redeem::os::RunCompanionModule;

// Whether the library at `path` is mapped in this process right now.
bool isMapped(const QString &path)
{
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// The fixture libraries write what happened to them into a log file of ours.
class CompanionModuleTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory_.isValid());
        qputenv("REDEEM_COMPANION_LOG", QFile::encodeName(logPath()));
    }
    void TearDown() override { qunsetenv("REDEEM_COMPANION_LOG"); }

    QString logPath() const { return directory_.filePath(QStringLiteral("companion.log")); }
    QStringList takeLog() const
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        file.remove();
        return lines;
    }

  private:
    QTemporaryDir directory_;
};

TEST_F(CompanionModuleTest, RunsShowForm3WhenPresentAndAlwaysUnloads)
{
    struct Case {
        const char *fileName;
        QStringList log;
        const char *error; // null when the call returns normally
    };
    const Case cases[] = {
        {"CompanionEntry.dll", {"loaded", "ShowForm3", "unloaded"}, nullptr},
        {"CompanionNoEntry.dll", {"loaded", "unloaded"}, nullptr},
        {"CompanionThrows.dll", {"loaded", "ShowForm3", "unloaded"}, "the voucher library failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName);
        const QString fileName = QString::fromUtf8(c.fileName);
        QString error;
        try {
            RunCompanionModule(fileName);
        } catch (const redeem::os::EDLLLoadError &) {
            error = QStringLiteral("unexpected load error");
        } catch (const redeem::Error &e) {
            error = e.message();
        }
        EXPECT_EQ(error, QString::fromUtf8(c.error ? c.error : ""));
        EXPECT_EQ(takeLog(), c.log);
        EXPECT_FALSE(isMapped(redeem::os::hostDirectory() + redeem::os::companionLibraryFileName(fileName)));
    }
}

TEST_F(CompanionModuleTest, RefusesWhatCannotBeLoadedAsALibraryName)
{
    const QString existing = redeem::os::hostDirectory() + QStringLiteral("libCompanionEntry.so");
    ASSERT_TRUE(QFile::exists(existing));
    const QString cases[] = {
        QStringLiteral("Missing.dll"),
        QStringLiteral("CompanionEntry"), // the file is libCompanionEntry.so
        existing,                         // a path, though the library is there
        QStringLiteral("../bin/CompanionEntry.dll"),
    };
    for (const QString &fileName : cases) {
        SCOPED_TRACE(fileName.toStdString());
        try {
            RunCompanionModule(fileName);
            ADD_FAILURE() << "no error raised";
        } catch (const redeem::os::EDLLLoadError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unable to Load DLL"));
        }
        EXPECT_EQ(takeLog(), QStringList());
    }
}

TEST_F(CompanionModuleTest, FallsBackToTheSystemSearchOutsideTheHostDirectory)
{
    // The database client is installed in a system library folder and has no
    // ShowForm3, so finding it is all that can happen.
    ASSERT_FALSE(QFile::exists(redeem::os::hostDirectory() + QStringLiteral("libfbclient.so")));
    EXPECT_NO_THROW(RunCompanionModule(QStringLiteral("fbclient.dll")));
}

} // namespace
