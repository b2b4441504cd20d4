// The host directory's files on a disk without room: every file the module
// and its tool write (Bill.ini, Search.ini, public.ini and the saved record
// sets) fails with an error naming the file and keeps its old contents whole.
// A file size limit stands in for the full disk: a write past it fails as on
// a disk without room, without root and without a file system to mount.

#include "handoff/voucher_viewing.h"
#include "hostfiles/accounting_link_choice.h"
#include "hostfiles/search_settings.h"
#include "platform/data/saved_record_set_file.h"
#include "platform/error.h"
#include "platform/settings/ini_file.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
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

TEST(FullDisk, EveryHostFileWriteNamesTheFileAndKeepsItsOldContents)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString host = root.path() + u'/';
    struct Case {
        const char *file;
        std::function<void()> writeOld;
        std::function<void()> writeNew;
    };
    const hostfiles::AccountingLinkChoice link(host, QStringLiteral("FormRedeem"));
    const hostfiles::SearchSettings search(host, QStringLiteral("REDEEM_MASTER"));
    const settings::IniFile handOff(host + QStringLiteral("public.ini"));
    const QList<Case> cases = {
        {"Bill.ini", [&] { link.write(false); }, [&] { link.write(true); }},
        {"Search.ini", [&] { search.write({1, 0, QStringLiteral("2026")}); },
         [&] { search.write({2, 1, QStringLiteral("202612170001")}); }},
        {"public.ini", [&] { handOff.writeString(QStringLiteral("ACCBILL"), QStringLiteral("MASTERBILLID"), "V1"); },
         [&] { handoff::openVoucher(host, QStringLiteral("V202612170001")); }},
        {"Power.dat", [&] { data::writeSavedRecordSet(host + QStringLiteral("Power.dat"), rights(0)); },
         [&] { data::writeSavedRecordSet(host + QStringLiteral("Power.dat"), rights(1)); }},
        {"Kestrel.dat", [&] { data::writeSavedRecordSet(host + QStringLiteral("Kestrel.dat"), rights(0)); },
         [&] { data::writeSavedRecordSet(host + QStringLiteral("Kestrel.dat"), rights(1)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = host + QString::fromLatin1(c.file);
        c.writeOld();
        const QByteArray old = contents(path);
        ASSERT_GT(old.size(), 4);
        try {
            const FileSizeLimit full(4);
            c.writeNew();
            ADD_FAILURE() << "the write went through";
        } catch (const Error &error) {
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(c.file))) << error.message().toStdString();
        }
        EXPECT_EQ(contents(path), old);
        // No half-written copy is left beside it.
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden).filter(QString::fromLatin1(c.file)),
                  QStringList{QString::fromLatin1(c.file)});
    }
}

} // namespace
} // namespace redeem
