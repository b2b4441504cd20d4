// Settings files as a shared installation uses them: several processes and
// several users write one file, in a directory they may not be allowed to
// write. Each write is made by the writer program in a process of its own,
// as another user where the case needs one (root ignores permission bits).

#include "platform/settings/ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using redeem::settings::IniFile;

namespace {

enum class Who { Self, OtherUser };

// Runs as root: "OtherUser" is the system's unprivileged user "nobody".
// Otherwise there is no second user, and cases that need one are skipped.
bool asRoot()
{
    return ::geteuid() == 0;
}

struct Identity {
    uid_t user;
    gid_t group;
};

Identity identityOf(Who who)
{
    if (who == Who::OtherUser && asRoot()) {
        const passwd *nobody = ::getpwnam("nobody");
        return {nobody->pw_uid, nobody->pw_gid};
    }
    return {::geteuid(), ::getegid()};
}

// Starts the writer program setting `count` keys of `section` in `file`, as `who`.
std::unique_ptr<QProcess> startWriter(const QString &file, const QString &section, int count, Who who)
{
    const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/ini_writer");
    const QStringList arguments = {file, section, QString::number(count)};
    auto process = std::make_unique<QProcess>();
    if (who == Who::OtherUser && asRoot()) {
        const Identity other = identityOf(who);
        process->start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(other.user),
                                                              QStringLiteral("--regid=%1").arg(other.group),
                                                              QStringLiteral("--clear-groups"), writer} +
                                                      arguments);
    } else {
        process->start(writer, arguments);
    }
    return process;
}

// Whether the writer succeeded; its complaint goes to the test's output.
bool finishedWell(QProcess &process)
{
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "the writer did not finish";
        return false;
    }
    const QByteArray errors = process.readAllStandardError();
    if (!errors.isEmpty())
        std::cerr << errors.constData();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

struct stat statOf(const QString &path)
{
    struct stat status = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class SharedSettingsFile : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Other users must reach the directories below.
        ASSERT_TRUE(QFile::setPermissions(
            root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                             QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    }

    // Read-only directories would keep their files from being removed.
    void TearDown() override
    {
        const QStringList directories = QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &name : directories)
            ::chmod(QFile::encodeName(root.filePath(name)).constData(), 0700);
    }

    // A directory `name` with "Bill.ini" holding one key, the file owned
    // by `fileOwner` with `fileMode` and the directory by `directoryOwner`
    // with `directoryMode`.
    QString layOut(const QString &name, Who directoryOwner, mode_t directoryMode, Who fileOwner,
                   mode_t fileMode) const
    {
        const QString directory = root.filePath(name);
        const QString file = directory + QStringLiteral("/Bill.ini");
        EXPECT_TRUE(QDir().mkpath(directory));
        QFile bill(file);
        EXPECT_TRUE(bill.open(QIODevice::WriteOnly));
        bill.write("; kept\n[Other]\nx=1\n");
        bill.close();
        own(file, fileOwner, fileMode);
        own(directory, directoryOwner, directoryMode);
        return file;
    }

    static void own(const QString &path, Who who, mode_t mode)
    {
        const Identity owner = identityOf(who);
        const QByteArray native = QFile::encodeName(path);
        EXPECT_EQ(::chown(native.constData(), owner.user, owner.group), 0) << path.toStdString();
        EXPECT_EQ(::chmod(native.constData(), mode), 0) << path.toStdString();
    }

    QTemporaryDir root;
};

struct PermissionCase {
    const char *name;
    bool needsTwoUsers;
    Who directoryOwner;
    mode_t directoryMode;
    Who fileOwner;
    mode_t fileMode;
    Who writer;
    bool written;
    // The file's inode changes: the crash-safe way. One write only, since a
    // second might be given the inode the first one freed.
    std::optional<bool> replacedWhole;
};

TEST_F(SharedSettingsFile, WritesKeepOwnerAndModeOrAreRefusedWhereNoNewFileCanBeMade)
{
    using W = Who;
    const PermissionCase cases[] = {
        {"own file in a writable directory: replaced whole", false, W::Self, 0755, W::Self, 0640, W::Self,
         true, true},
        // No new file can be made beside it: a write in place could be left
        // half done, so it is refused.
        {"own file in a read-only directory is refused and unchanged", false, W::OtherUser, 0555,
         W::OtherUser, 0644, W::OtherUser, false, std::nullopt},
        {"another user's shared file in a read-only directory is refused and unchanged", true, W::Self, 0755,
         W::Self, 0666, W::OtherUser, false, std::nullopt},
        // A new file would not keep the owner.
        {"another user's shared file in a writable directory is refused and unchanged", true, W::Self, 0777,
         W::Self, 0666, W::OtherUser, false, std::nullopt},
        {"root's write keeps the user's owner and mode", true, W::Self, 0755, W::OtherUser, 0640, W::Self,
         true, true},
        {"a file the writer may not write is refused and unchanged", false, W::OtherUser, 0777, W::Self, 0444,
         W::OtherUser, false, std::nullopt},
    };
    int number = 0;
    for (const PermissionCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsTwoUsers && !asRoot()) {
            std::cerr << "skipped, needs a second user (run as root): " << c.name << '\n';
            continue;
        }
        const QString file =
            layOut(QString::number(++number), c.directoryOwner, c.directoryMode, c.fileOwner, c.fileMode);
        const struct stat before = statOf(file);
        const QByteArray contentsBefore = contentsOf(file);

        const std::unique_ptr<QProcess> writer = startWriter(file, QStringLiteral("FormRedeem"), 1, c.writer);
        EXPECT_EQ(finishedWell(*writer), c.written);

        const struct stat after = statOf(file);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(contentsOf(file), c.written ? contentsBefore + "[FormRedeem]\nk0=0\n" : contentsBefore);
        if (c.replacedWhole) {
            EXPECT_EQ(after.st_ino != before.st_ino, *c.replacedWhole);
        }
        EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << "no temporary file is left";
    }
}

TEST_F(SharedSettingsFile, ALinkIsWrittenThroughToTheFileItNames)
{
    const QString target = layOut(QStringLiteral("shared"), Who::Self, 0755, Who::OtherUser, 0664);
    const QString directory = root.filePath(QStringLiteral("host"));
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString link = directory + QStringLiteral("/Bill.ini");
    ASSERT_TRUE(QFile::link(QStringLiteral("../shared/Bill.ini"), link));
    const struct stat before = statOf(target);

    IniFile(link).writeString(QStringLiteral("FormRedeem"), QStringLiteral("acc_check"), QStringLiteral("1"));

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentsOf(target), QByteArray("; kept\n[Other]\nx=1\n[FormRedeem]\nacc_check=1\n"));
    const struct stat after = statOf(target);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

TEST_F(SharedSettingsFile, TwoProcessesWritingOtherSectionsAtOnceLoseNoChange)
{
    constexpr int writes = 100;
    struct Place {
        const char *name;
        bool needsTwoUsers;
        Who owner; // of the directory and the file
        Who firstWriter, secondWriter;
    };
    // Root's writes keep the user's owner; each write replaces the file the
    // other may be waiting to lock.
    const Place places[] = {{"one user", false, Who::Self, Who::Self, Who::Self},
                            {"the file's owner and root", true, Who::OtherUser, Who::OtherUser, Who::Self}};
    for (const Place &place : places) {
        SCOPED_TRACE(place.name);
        if (place.needsTwoUsers && !asRoot()) {
            std::cerr << "skipped, needs a second user (run as root): " << place.name << '\n';
            continue;
        }
        const QString file = layOut(QString::fromLatin1(place.name), place.owner, 0755, place.owner, 0644);
        const struct stat before = statOf(file);
        const std::unique_ptr<QProcess> first =
            startWriter(file, QStringLiteral("First"), writes, place.firstWriter);
        const std::unique_ptr<QProcess> second =
            startWriter(file, QStringLiteral("Second"), writes, place.secondWriter);
        EXPECT_TRUE(finishedWell(*first));
        EXPECT_TRUE(finishedWell(*second));

        const IniFile ini(file);
        int missing = 0;
        for (const QString &section : {QStringLiteral("First"), QStringLiteral("Second")})
            for (int i = 0; i < writes; ++i)
                missing += ini.readInteger(section, QStringLiteral("k%1").arg(i), -1) != i;
        EXPECT_EQ(missing, 0) << contentsOf(file).constData();
        EXPECT_EQ(ini.readInteger(QStringLiteral("Other"), QStringLiteral("x"), -1), 1);
        EXPECT_EQ(statOf(file).st_uid, before.st_uid);
    }
}

} // namespace
