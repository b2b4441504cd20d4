// The host directory's files on a disk without room: every file the module
// and its tool write (Bill.ini, Search.ini, public.ini and the saved record
// sets) fails with an error naming the file and keeps its old contents whole.
// A file size limit stands in for the full disk: a write past it fails as on
// a disk without room, without root and without a file system to mount.
// Where the disk has no room for another file either, a directory where no
// file can be made stands in for it.

#include "handoff/voucher_viewing.h"
#include "hostfiles/accounting_link_choice.h"
#include "hostfiles/search_settings.h"
#include "platform/data/saved_record_set_file.h"
#include "platform/error.h"
#include "platform/settings/ini_file.h"
#include "support/qt_printers.h"
#include "support/unprivileged_files.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace redeem {
namespace {

// While it lives, no file of this process may grow past `bytes`; a write
// past that fails with EFBIG instead of ending the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited = {bytes, before_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

  private:
    rlimit before_ = {};
    void (*previousHandler_)(int) = nullptr;
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

data::RecordTable rights(int value)
{
    data::RecordTable table;
    table.fields = {data::fieldDef(QStringLiteral("FORM_NAME"), data::FieldKind::Text, 50),
                    data::fieldDef(QStringLiteral("S_POST"), data::FieldKind::Integer)};
    table.rows = {{QStringLiteral("FormRedeem"), value}, {QStringLiteral("FormOther"), value}};
    return table;
}

// One write of each file the module and its tool write, in the host
// directory `host`: `writeOld` lays the file out, `writeNew` changes it.
struct HostFileWrite {
    const char *file;
    std::function<void()> writeOld;
    std::function<void()> writeNew;
};

QList<HostFileWrite> hostFileWrites(const QString &host)
{
    const hostfiles::AccountingLinkChoice link(host, QStringLiteral("FormRedeem"));
    const hostfiles::SearchSettings search(host, QStringLiteral("REDEEM_MASTER"));
    const settings::IniFile handOff(host + QStringLiteral("public.ini"));
    return {
        {"Bill.ini", [=] { link.write(false); }, [=] { link.write(true); }},
        {"Search.ini",
         [=] {
             search.write({1, 0, QStringLiteral("2026")});
         },
         [=] {
             search.write({2, 1, QStringLiteral("202612170001")});
         }},
        {"public.ini",
         [=] { handOff.writeString(QStringLiteral("ACCBILL"), QStringLiteral("MASTERBILLID"), "V1"); },
         [=] { handoff::openVoucher(host, QStringLiteral("V202612170001")); }},
        {"Power.dat", [=] { data::writeSavedRecordSet(host + QStringLiteral("Power.dat"), rights(0)); },
         [=] { data::writeSavedRecordSet(host + QStringLiteral("Power.dat"), rights(1)); }},
        {"Kestrel.dat", [=] { data::writeSavedRecordSet(host + QStringLiteral("Kestrel.dat"), rights(0)); },
         [=] { data::writeSavedRecordSet(host + QStringLiteral("Kestrel.dat"), rights(1)); }},
    };
}

// Runs `write`, which must fail with an error naming `file`.
void expectRefusalNaming(const char *file, const std::function<void()> &write)
{
    try {
        write();
        ADD_FAILURE() << "the write went through";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains(QString::fromLatin1(file))) << error.message().toStdString();
    }
}

// Only the file itself is in `directory`: no half-written copy beside it.
void expectNoCopyBeside(const QString &directory, const char *file)
{
    EXPECT_EQ(QDir(directory).entryList(QDir::Files | QDir::Hidden).filter(QString::fromLatin1(file)),
              QStringList{QString::fromLatin1(file)});
}

TEST(FullDisk, EveryHostFileWriteNamesTheFileAndKeepsItsOldContents)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString host = root.path() + u'/';
    for (const HostFileWrite &c : hostFileWrites(host)) {
        SCOPED_TRACE(c.file);
        const QString path = host + QString::fromLatin1(c.file);
        c.writeOld();
        const QByteArray old = contents(path);
        ASSERT_GT(old.size(), 4);
        {
            const FileSizeLimit full(4);
            expectRefusalNaming(c.file, c.writeNew);
        }
        EXPECT_EQ(contents(path), old);
        expectNoCopyBeside(root.path(), c.file);
    }
}

// A disk with no room for another file, nor for the file to grow: a
// directory where no file can be made stands in for the first, a file size
// limit of the file's own size for the second. Rewriting the file where it
// lies would leave it half new and half old; every write is refused instead.
TEST(FullDisk, WhereNoFileCanBeMadeBesideItEveryHostFileWriteIsRefusedAndKeepsItsOldContents)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString directory = root.filePath(QStringLiteral("host"));
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString host = directory + u'/';
    const QList<HostFileWrite> writes = hostFileWrites(host);
    for (const HostFileWrite &c : writes)
        c.writeOld();
    // The files stay writable to the clerk; the directory, and only it, not.
    const auto everyone = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther;
    // QTemporaryDir must be able to remove what it made.
    const auto writableAgain =
        qScopeGuard([&] { QFile::setPermissions(directory, everyone | QFile::WriteOwner); });
    ASSERT_TRUE(QFile::setPermissions(root.path(), everyone | QFile::WriteOwner));
    for (const HostFileWrite &c : writes)
        ASSERT_TRUE(QFile::setPermissions(host + QString::fromLatin1(c.file),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    ASSERT_TRUE(QFile::setPermissions(directory, everyone));

    for (const HostFileWrite &c : writes) {
        SCOPED_TRACE(c.file);
        const QString path = host + QString::fromLatin1(c.file);
        const QByteArray old = contents(path);
        {
            const test::UnprivilegedFiles clerk;
            const FileSizeLimit full(rlim_t(old.size()));
            expectRefusalNaming(c.file, c.writeNew);
        }
        EXPECT_EQ(contents(path), old);
        expectNoCopyBeside(directory, c.file);
    }
}

} // namespace
} // namespace redeem
