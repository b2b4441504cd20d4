/*
 * Checks how text, integers and booleans are read from an INI file in the host's style. The
 * fixture writes the sample file afresh for each test and also holds an IniFile whose file is
 * never created, which has to give the default. Booleans build on the integer rules, so their
 * table reuses the same keys. The last test rewrites the file between two reads through one
 * IniFile object.
 */
#include "platform/settings/ini_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

using redeem::settings::IniFile;

namespace {

// Written as the host writes it: CRLF, a comment, blanks around names and
// values, a section repeated later in other letter case.
const char sampleFile[] = "; remembered choices\r\n"
                          "[FormRedeem]\r\n"
                          "acc_check=1\r\n"
                          "  Combo = 12  \r\n"
                          "hex=0x1F\r\n"
                          "HEX2=0XfF\r\n"
                          "neg=-5\r\n"
                          "plus=+7\r\n"
                          "trailing=12abc\r\n"
                          "text=abc\r\n"
                          "empty=\r\n"
                          "min=-2147483648\r\n"
                          "over=2147483648\r\n"
                          "halfhex=0x\r\n"
                          "two=2\r\n"
                          "zero=0\r\n"
                          "; hidden=1\r\n"
                          "[privite]\r\n"
                          "USERID=A001\r\n"
                          "[formredeem]\r\n"
                          "late=1\r\n";

class IniFileRead : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile file(sample.path());
        // Opened without the Text flag, so the CRLF endings go out as written. The file is closed
        // when SetUp ends, before a test body reads it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sampleFile);
    }

    // Has to stay ahead of the two IniFile members, whose initialisers take their paths from it.
    // Both are constructed before SetUp writes the sample.
    QTemporaryDir dir;
    IniFile sample{dir.filePath(QStringLiteral("Bill.ini"))};
    IniFile missing{dir.filePath(QStringLiteral("none.ini"))};
};

struct TextCase {
    const char *section;
    const char *key;
    const char *expected;
};

TEST_F(IniFileRead, TextFollowsProfileSemantics)
{
    // No value in the sample reads "default", so getting it back shows that the key was not found.
    const TextCase cases[] = {
        {"FormRedeem", "acc_check", "1"},
        {"formREDEEM", "ACC_CHECK", "1"}, // names ignore letter case
        {"FormRedeem", "combo", "12"},    // blanks around name and value dropped
        {"FormRedeem", "empty", ""},      // present but empty is not the default
        {"FormRedeem", "nokey", "default"},
        {"nosection", "acc_check", "default"},
        {"private", "USERID", "default"}, // the host spells it "privite"
        {"privite", "userid", "A001"},
        {"FormRedeem", "USERID", "default"},   // a key of another section
        {"FormRedeem", "late", "default"},     // only the first section of a name counts
        {"FormRedeem", "; hidden", "default"}, // comments hold no keys
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(sample.readString(c.section, c.key, QStringLiteral("default")), QString(c.expected));
    }
    EXPECT_EQ(missing.readString("FormRedeem", "acc_check", "default"), QStringLiteral("default"));
}

struct IntegerCase {
    const char *key;
    int expected;
};

TEST_F(IniFileRead, IntegersAreDecimalOrHexAndOtherTextGivesTheDefault)
{
    // No key in the sample holds -99, so this result can only be the default.
    constexpr int fallback = -99;
    // "min" is the lowest int and still fits, while "over" is 2147483648, one more than the
    // highest, and gives the default instead of wrapping or being clamped.
    const IntegerCase cases[] = {
        {"Combo", 12},
        {"hex", 0x1F},
        {"HEX2", 0xFF},
        {"neg", -5},
        {"plus", 7},
        {"trailing", 12}, // the leading number counts
        {"min", std::numeric_limits<int>::min()},
        {"halfhex", 0}, // "0" followed by text
        {"text", fallback},
        {"empty", fallback},
        {"over", fallback},
        {"nokey", fallback},
    };
    for (const IntegerCase &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(sample.readInteger("FormRedeem", c.key, fallback), c.expected);
    }
    EXPECT_EQ(missing.readInteger("FormRedeem", "Combo", fallback), fallback);
}

struct BoolCase {
    const char *key;
    bool defaultValue;
    bool expected;
};

TEST_F(IniFileRead, BooleansAreAnyNonZeroNumber)
{
    // Text that is no number is tried with both defaults, as it must return whichever was given.
    // "zero" has the default true, so its false can only come from the file.
    const BoolCase cases[] = {
        {"acc_check", false, true}, {"two", false, true},    {"hex", false, true},      {"neg", false, true},
        {"zero", true, false},      {"text", false, false},  {"text", true, true},      {"empty", true, true},
        {"nokey", true, true},      {"nokey", false, false}, {"trailing", false, true},
    };
    for (const BoolCase &c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.defaultValue ? " default true" : " default false"));
        EXPECT_EQ(sample.readBool("FormRedeem", c.key, c.defaultValue), c.expected);
    }
    // Asked with both defaults, since a fixed answer would pass one of these lines and fail the
    // other.
    EXPECT_TRUE(missing.readBool("FormRedeem", "acc_check", true));
    EXPECT_FALSE(missing.readBool("FormRedeem", "acc_check", false));
}

TEST_F(IniFileRead, EveryReadSeesTheFileAsItIsNow)
{
    // This first read matters: content kept from it by the object would make the second read
    // return 12 again.
    EXPECT_EQ(sample.readInteger("FormRedeem", "Combo", 0), 12);
    QFile file(sample.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // These lines end in LF alone, unlike the sample's CRLF, and have to be read just the same.
    file.write("[FormRedeem]\nCombo=3\n");
    // Closing flushes the new text to disk; without it the next read could find the truncated file
    // still empty and return 0.
    file.close();
    EXPECT_EQ(sample.readInteger("FormRedeem", "Combo", 0), 3);
}

} // namespace
