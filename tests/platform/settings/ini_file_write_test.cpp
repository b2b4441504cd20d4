/*
 * Writes keys into a Bill.ini in a temporary directory and compares the whole file, byte for byte,
 * with what is expected. The fixture lays down the starting bytes and reads the outcome with plain
 * file access, so that a mistake shared by IniFile's reader and writer cannot cancel itself out.
 * Successful writes are checked for the line they touch and for everything around it. Refused ones
 * must throw Error and leave the old state. gtest builds a new fixture, and so a new directory,
 * for each test.
 */
#include "platform/error.h"
#include "platform/settings/ini_file.h"
#include "platform/text/big5.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using redeem::Error;
using redeem::settings::IniFile;

namespace {

class IniFileWrite : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void put(const QByteArray &bytes) const
    {
        // The file is flushed and closed when this local goes out of scope, so the bytes are on
        // disk before the caller goes on to IniFile.
        QFile file(ini.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QByteArray bytes() const
    {
        QFile file(ini.path());
        // The marker tells a file that is not there from one that is there but empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    // Members are built in the order of their declaration, so dir must stay above ini, which takes
    // its path from it.
    IniFile ini{dir.filePath(QStringLiteral("Bill.ini"))};
};

struct WriteCase {
    const char *what;
    const char *before; // nullptr: no file
    const char *section;
    const char *key;
    const char *value;
    const char *after;
};

TEST_F(IniFileWrite, ChangesOneKeyAndLeavesEveryOtherByte)
{
    const WriteCase cases[] = {
        {"existing key keeps its spelling, CRLF, comments and other sections",
         "; \xc0\xb3\xa5\x49 note\r\n[FormRedeem]\r\nAcc_Check=1\r\nother=x\r\n\r\n[Next]\r\nacc_check=9\r\n",
         "formredeem", "acc_check", "0",
         "; \xc0\xb3\xa5\x49 "
         "note\r\n[FormRedeem]\r\nAcc_Check=0\r\nother=x\r\n\r\n[Next]\r\nacc_check=9\r\n"},
        {"blanks before the value stay, the old value goes", "[S]\n  key = old value  \n", "S", "KEY", "new",
         "[S]\n  key = new\n"},
        {"last line without line break", "[A]\nx=1", "A", "x", "2", "[A]\nx=2"},
        {"first of two equal keys", "[A]\nx=1\nx=2\n", "A", "x", "3", "[A]\nx=3\nx=2\n"},
        {"new key after the section's last key, before blank line", "[A]\nx=1\n\n[B]\ny=2\n", "A", "z", "3",
         "[A]\nx=1\nz=3\n\n[B]\ny=2\n"},
        {"new key before a comment that leads the next section", "[A]\nx=1\n; about B\n[B]\n", "A", "z", "3",
         "[A]\nx=1\nz=3\n; about B\n[B]\n"},
        {"new key in a section that ends the file without line break", "[A]", "A", "z", "3", "[A]\nz=3\n"},
        {"new key goes to the first section of that name", "[A]\n[B]\n[a]\n", "A", "z", "3",
         "[A]\nz=3\n[B]\n[a]\n"},
        {"new section at the end, in the file's line endings", "[A]\r\nx=1", "New", "z", "3",
         "[A]\r\nx=1\r\n[New]\r\nz=3\r\n"},
        {"empty file", "", "New", "z", "3", "[New]\nz=3\n"},
        {"no file", nullptr, "FormRedeem", "acc_check", "1", "[FormRedeem]\nacc_check=1\n"},
        {"empty value", "[A]\nx=1\n", "A", "x", "", "[A]\nx=\n"},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(ini.path());
        // A null text skips put() and leaves no file at all, while "" makes an existing file of
        // zero bytes; both must end as a file with one section.
        if (c.before)
            put(c.before);
        ini.writeString(c.section, c.key, c.value);
        EXPECT_EQ(bytes(), QByteArray(c.after));
    }
}

TEST_F(IniFileWrite, IntegersAsDecimalAndBooleansAsOneOrZero)
{
    // The second write to a section has to find the one the first write made: Radio lands under
    // Combo, and [Search] appears only once.
    ini.writeInteger("Search", "Combo", -12);
    ini.writeInteger("Search", "Radio", 255);
    ini.writeBool("FormRedeem", "acc_check", true);
    ini.writeBool("FormRedeem", "other", false);
    EXPECT_EQ(bytes(), QByteArray("[Search]\nCombo=-12\nRadio=255\n[FormRedeem]\nacc_check=1\nother=0\n"));
    EXPECT_EQ(ini.readInteger("Search", "Combo", 0), -12);
    EXPECT_TRUE(ini.readBool("FormRedeem", "acc_check", false));
}

TEST_F(IniFileWrite, ChineseValuesAreBig5AndReadBack)
{
    // The expected bytes come from the program's own encoder, so this shows that values are stored
    // as Big5, not that the conversion table is right.
    const QString text = QString::fromUtf8("應付票據 €碁");
    ini.writeString("REDEEM_MASTER", "Edit", text);
    EXPECT_EQ(bytes(), "[REDEEM_MASTER]\nEdit=" + redeem::big5::encode(text, "test") + "\n");
    EXPECT_EQ(ini.readString("REDEEM_MASTER", "Edit", {}), text);
}

struct RefusedCase {
    const char *what;
    const char *section;
    const char *key;
    const char *valueUtf8;
};

TEST_F(IniFileWrite, RefusedWriteNamesTheFileAndChangesNothing)
{
    // Written as they stand, several of these would change the file's structure: the value
    // "one\nB=2" would add a key B, and the section "A]\n[B" would open two sections.
    const RefusedCase cases[] = {
        {"character Big5 cannot hold", "A", "x", "付款😀"},
        {"line break in the value", "A", "x", "one\nB=2"},
        {"carriage return in the value", "A", "x", "one\r"},
        {"equals sign in the key", "A", "x=y", "1"},
        {"empty key", "A", "", "1"},
        {"line break in the section", "A]\n[B", "x", "1"},
    };
    const QByteArray before = "; keep\r\n[A]\r\nx=1\r\n";
    for (const bool fileExists : {true, false}) {
        for (const RefusedCase &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fileExists ? ", existing file" : ", no file"));
            QFile::remove(ini.path());
            if (fileExists)
                put(before);
            try {
                ini.writeString(c.section, c.key, QString::fromUtf8(c.valueUtf8));
                ADD_FAILURE() << "no error";
            } catch (const Error &e) {
                EXPECT_TRUE(e.message().contains(ini.path())) << e.message().toStdString();
            }
            EXPECT_EQ(bytes(), fileExists ? before : QByteArray("<missing>"));
            // Hidden files are counted too, so a temporary file left by a write given up halfway
            // would show; without a file at the start the directory must stay empty.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), fileExists ? 1 : 0);
        }
    }
}

TEST_F(IniFileWrite, SeveralKeysChangeTogetherOrNotAtAll)
{
    put("[A]\r\nx=1\r\ny=2\r\n[B]\r\nx=9\r\n");
    // X finds x whatever its case. The new z goes after y, the section's last key, although the
    // list names it before y. Its three UTF-8 bytes arrive as two Big5 bytes.
    ini.writeStrings("a", {{"X", "10"}, {"z", "\xe4\xbb\x98"}, {"y", "20"}});
    EXPECT_EQ(bytes(), QByteArray("[A]\r\nx=10\r\ny=20\r\nz=\xa5\x49\r\n[B]\r\nx=9\r\n"));

    // The last key cannot be written: the first two keep their old values.
    const QByteArray before = bytes();
    EXPECT_THROW(ini.writeStrings("A", {{"x", "11"}, {"y", "21"}, {"z", QString::fromUtf8("付款😀")}}), Error);
    EXPECT_EQ(bytes(), before);
    // An empty key after a good one refuses the whole call as well, so x stays 10.
    EXPECT_THROW(ini.writeStrings("A", {{"x", "11"}, {"", "21"}}), Error);
    EXPECT_EQ(bytes(), before);
}

TEST_F(IniFileWrite, DirectoryInPlaceOfTheFileIsAnErrorOnWriteAndTheDefaultOnRead)
{
    // The path exists but cannot be opened as a file. Reading treats that like a missing key,
    // while writing must fail and leave the directory there.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Bill.ini"));
    EXPECT_THROW(ini.writeString("A", "x", "1"), Error);
    EXPECT_TRUE(QFileInfo(ini.path()).isDir());
    EXPECT_EQ(ini.readString("A", "x", "default"), QStringLiteral("default"));
}

TEST_F(IniFileWrite, ReplacedFileKeepsItsPermissions)
{
    put("[A]\nx=1\n");
    const auto privateToOwner = QFile::ReadOwner | QFile::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(ini.path(), privateToOwner));
    ini.writeString("A", "x", "2");
    // Qt reports the current user's rights as ReadUser and WriteUser besides the owner's own bits.
    // They are masked out, or the comparison would fail although the mode was kept.
    EXPECT_EQ(QFile::permissions(ini.path()) & ~(QFile::ReadUser | QFile::WriteUser), privateToOwner);
}

} // namespace
