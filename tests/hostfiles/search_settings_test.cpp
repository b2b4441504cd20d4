// The search dialog's last field, match mode and text per table in
// Search.ini: written as one change, so a failure leaves the old three.

#include "hostfiles/search_settings.h"
#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/resource.h>

using redeem::Error;
using redeem::hostfiles::SearchSettings;

namespace {

class SearchSettingsFile : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path() const { return dir.filePath(QStringLiteral("Search.ini")); }

    void put(const QByteArray &bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QByteArray bytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The dialog's own settings: an earlier search, and another table's.
    const QByteArray before = "[NOTE_MAIN]\r\nCombo=2\r\nRadio=1\r\nEdit=old text\r\n"
                              "[ACNT_MAIN]\r\nCombo=4\r\nRadio=0\r\nEdit=\r\n";

    QTemporaryDir dir;
    SearchSettings settings{dir.path() + QLatin1Char('/'), QStringLiteral("NOTE_MAIN")};
};

void expectOldValues(const SearchSettings &settings)
{
    const std::optional<SearchSettings::Values> read = settings.read();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->combo, 2);
    EXPECT_EQ(read->radio, 1);
    EXPECT_EQ(read->edit, QStringLiteral("old text"));
}

TEST_F(SearchSettingsFile, WritesTheThreeKeysOfTheTableAndNothingElse)
{
    put(before);
    settings.write({5, 0, QStringLiteral("付款")});
    const std::optional<SearchSettings::Values> read = settings.read();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->combo, 5);
    EXPECT_EQ(read->radio, 0);
    EXPECT_EQ(read->edit, QStringLiteral("付款"));
    EXPECT_EQ(bytes(), QByteArray("[NOTE_MAIN]\r\nCombo=5\r\nRadio=0\r\nEdit=\xa5\x49\xb4\xda\r\n"
                                  "[ACNT_MAIN]\r\nCombo=4\r\nRadio=0\r\nEdit=\r\n"));
}

TEST_F(SearchSettingsFile, TextThatCannotBeStoredLeavesAllThreeOldValues)
{
    // The field and the match mode come first in the file's order and can
    // be stored; the text fails after them.
    const char *const refused[] = {"付款😀", "one\nCombo=9"};
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        put(before);
        try {
            settings.write({5, 0, QString::fromUtf8(text)});
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(path())) << e.message().toStdString();
        }
        EXPECT_EQ(bytes(), before);
        expectOldValues(settings);
    }
}

TEST_F(SearchSettingsFile, FileThatCannotBeWrittenLeavesAllThreeOldValues)
{
    put(before);
    // Writing past this size fails (EFBIG) for every user, root included;
    // the signal the system sends for it is ignored meanwhile.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = rlim_t(before.size() / 2);
    void (*const previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        settings.write({5, 0, QStringLiteral("new text")});
    } catch (const Error &e) {
        raised = true;
        EXPECT_TRUE(e.message().contains(path())) << e.message().toStdString();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(raised);
    EXPECT_EQ(bytes(), before);
    expectOldValues(settings);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "a temporary file was left";
}

} // namespace
