/*
 * Runs redeem-admin's power, kestrel, print and help commands against files in a temporary
 * directory and compares exit codes, captured output and the resulting tables with what is
 * expected. In the tables of steps each command works on the file the step before it left, so
 * their order matters. The table of failures sets its file up anew for each case. A wrong command
 * line gives exit code 2 with the usage text, and a command that fails on its file gives 1 without
 * it.
 */
#include "admin_command_test.h"
#include "platform/data/saved_record_set_file.h"
#include "platform/text/big5.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace redeem;
using data::RecordTable;

namespace {

// A host directory to work in, and the output of the last command.
class AdminCommand : public test::AdminCommandTest {
  protected:
    // A fatal failure here keeps the test body from running without a directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Writes the text in Big5, replacing what the file held. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void put(const QString &path, const QString &content) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(big5::encode(content, path));
    }

    // A file that cannot be opened yields a marker instead of empty bytes, so a missing file and
    // an empty one compare as different.
    QByteArray bytes(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Rows of a saved record set as text, "|" between values and "-" for null,
    // so that expectations read like the table.
    static QStringList rowsOf(const RecordTable &table)
    {
        // An empty text gives an empty cell and a null gives "-", so "|-|D02" is an empty text, a
        // null and D02.
        QStringList rows;
        for (const QList<QVariant> &row : table.rows) {
            QStringList cells;
            for (const QVariant &value : row)
                cells.append(value.isValid() ? value.toString() : QStringLiteral("-"));
            rows.append(cells.join(u'|'));
        }
        return rows;
    }

    QTemporaryDir dir;
};

// One command line and the whole table expected after it, rows left by earlier steps included.
struct Step {
    QStringList arguments;
    QStringList rowsAfter;
};

TEST_F(AdminCommand, PowerCreatesAndUpdatesOneRowPerWindow)
{
    const QString power = file("Power.dat");
    // After the window name come the seven rights in the order S_INSERT, S_DELETE, S_EDIT, S_POST,
    // S_BROWSE, S_PRINT, S_AGREE. The second step therefore changes the third and the last number
    // and leaves the other 1s as they were. A right not named for a new window starts at 0, as the
    // third step shows. The fourth step also covers the "--right=NAME=VALUE" spelling, where only
    // the first "=" ends the option's name.
    const Step steps[] = {
        {{"power", power, "--form", "FormRedeem", "--all-rights", "1"}, {"FormRedeem|1|1|1|1|1|1|1"}},
        {{"power", power, "--form", "FormRedeem", "--right", "S_EDIT=2", "--right", "S_AGREE=0"},
         {"FormRedeem|1|1|2|1|1|1|0"}},
        // the window name is matched exactly, as the module looks it up
        {{"power", power, "--form", "formredeem", "--right", "S_PRINT=1"},
         {"FormRedeem|1|1|2|1|1|1|0", "formredeem|0|0|0|0|0|1|0"}},
        // --right after --all-rights wins
        {{"power", power, "--form", "formredeem", "--all-rights", "0", "--right=S_BROWSE=1"},
         {"FormRedeem|1|1|2|1|1|1|0", "formredeem|0|0|0|0|1|0|0"}},
        {{"power", power, "--form", QString::fromUtf8("應付票據")},
         {"FormRedeem|1|1|2|1|1|1|0", "formredeem|0|0|0|0|1|0|0",
          QString::fromUtf8("應付票據|0|0|0|0|0|0|0")}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.arguments.join(u' ').toStdString());
        // Stops at the first failing step, because the later ones build on its rows.
        ASSERT_EQ(run(step.arguments), 0) << err.toStdString();
        EXPECT_TRUE(err.isEmpty());
        const RecordTable table = data::readSavedRecordSet(power);
        EXPECT_EQ(rowsOf(table), step.rowsAfter);
    }
    // The file did not exist before the first step, so these names and their order are the ones
    // the command itself gives a new table.
    const RecordTable table = data::readSavedRecordSet(power);
    QStringList names;
    for (const data::FieldDef &field : table.fields)
        names.append(field.name);
    EXPECT_EQ(names, QStringList({"Form_name", "S_INSERT", "S_DELETE", "S_EDIT", "S_POST", "S_BROWSE",
                                  "S_PRINT", "S_AGREE"}));
    EXPECT_EQ(table.fields[1].kind, data::FieldKind::Integer);
}

TEST_F(AdminCommand, PowerKeepsOtherFieldsAndRowsOfAnExistingFile)
{
    const QString power = file("Power.dat");
    // NOTE stands before Form_name, so the command has to find its columns by name and not by
    // position. The null S_DELETE of the other row must come back as null, not as 0.
    put(power,
        QString::fromUtf8(R"({"fields":[{"name":"NOTE","type":"text"},{"name":"Form_name","type":"text"},
        {"name":"S_INSERT","type":"integer"},{"name":"S_DELETE","type":"integer"},{"name":"S_EDIT","type":"integer"},
        {"name":"S_POST","type":"integer"},{"name":"S_BROWSE","type":"integer"},{"name":"S_PRINT","type":"integer"},
        {"name":"S_AGREE","type":"integer"}],
        "rows":[["備註","FormOther",1,null,1,1,1,1,1],["x","FormRedeem",0,0,0,0,0,0,0]]})"));
    ASSERT_EQ(run({"power", power, "--form", "FormRedeem", "--right", "S_POST=1"}), 0) << err.toStdString();
    EXPECT_EQ(rowsOf(data::readSavedRecordSet(power)),
              QStringList({QString::fromUtf8("備註|FormOther|1|-|1|1|1|1|1"), "x|FormRedeem|0|0|0|1|0|0|0"}));
}

TEST_F(AdminCommand, KestrelSetsTheFirstRecordOnly)
{
    const QString kestrel = file("Kestrel.dat");
    // The file is missing at first, so the first step creates it with DEP_NO as an empty text.
    // Each step changes only the options it names: the second keeps Y from the first. An option
    // given an empty value does set the field, and the last step empties ACC_LINK that way.
    const Step steps[] = {
        {{"kestrel", kestrel, "--acc-link", "Y"}, {"|Y"}},
        {{"kestrel", kestrel, "--dep-no", QString::fromUtf8("會計部")}, {QString::fromUtf8("會計部|Y")}},
        {{"kestrel", kestrel, "--dep-no", "D01", "--acc-link", ""}, {"D01|"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.arguments.join(u' ').toStdString());
        ASSERT_EQ(run(step.arguments), 0) << err.toStdString();
        EXPECT_EQ(rowsOf(data::readSavedRecordSet(kestrel)), step.rowsAfter);
    }

    // With no rows in the table the command adds one. ACC_LINK, which it knows but was not given,
    // becomes an empty text, while USER, a column of someone else's, stays null.
    put(kestrel, QStringLiteral(R"({"fields":[{"name":"ACC_LINK","type":"text"},{"name":"USER","type":"text"},
        {"name":"DEP_NO","type":"text"}],"rows":[]})"));
    ASSERT_EQ(run({"kestrel", kestrel, "--dep-no", "D02"}), 0) << err.toStdString();
    EXPECT_EQ(rowsOf(data::readSavedRecordSet(kestrel)), QStringList({"|-|D02"}));
    // With two rows, D01 goes from N to Y and D09 comes back as it was.
    put(kestrel,
        QStringLiteral(R"({"fields":[{"name":"DEP_NO","type":"text"},{"name":"ACC_LINK","type":"text"}],
        "rows":[["D01","N"],["D09","Y"]]})"));
    ASSERT_EQ(run({"kestrel", kestrel, "--acc-link", "Y"}), 0) << err.toStdString();
    EXPECT_EQ(rowsOf(data::readSavedRecordSet(kestrel)), QStringList({"D01|Y", "D09|Y"}));
}

TEST_F(AdminCommand, PrintAlignsColumnsByDisplayWidth)
{
    const QString path = file("table.dat");
    put(path, QString::fromUtf8(
                  R"({"fields":[{"name":"Form_name","type":"text"},{"name":"S_INSERT","type":"integer"},
        {"name":"RATE","type":"float"}],"rows":[["應付票據",1,0.5],[null,12,null],["ab",null,-1.25]]})"));
    ASSERT_EQ(run({"print", path}), 0) << err.toStdString();
    // The four Chinese characters take eight display columns, so one space pads them to the nine
    // of Form_name, and two more separate the columns. Numbers are aligned right, and RATE is five
    // wide because of -1.25. Nulls print as blanks, and a row that ends in a null has no trailing
    // spaces.
    EXPECT_EQ(out, QString::fromUtf8("Form_name  S_INSERT   RATE\n"
                                     "---------  --------  -----\n"
                                     "應付票據          1    0.5\n"
                                     "                 12\n"
                                     "ab                   -1.25\n"));
    EXPECT_TRUE(err.isEmpty());
}

// The message is a part that the error output must contain, not the whole text.
struct UsageCase {
    QStringList arguments;
    const char *message;
};

TEST_F(AdminCommand, WrongCommandLinesExitWithTwoAndTheUsage)
{
    const QString power = file("Power.dat");
    // The kestrel case ends in an option that lacks its value. It uses the same path, so the check
    // for a missing file covers it too.
    const UsageCase cases[] = {
        {{}, "no command"},
        {{"frobnicate", power}, "unknown command \"frobnicate\""},
        {{"power"}, "exactly one FILE"},
        {{"power", power, power, "--form", "F"}, "exactly one FILE"},
        {{"power", power}, "--form NAME is required"},
        {{"power", power, "--form", "F", "--right", "S_FOO=1"}, "S_FOO=1"},
        {{"power", power, "--form", "F", "--right", "S_EDIT"}, "S_EDIT"},
        {{"power", power, "--form", "F", "--right", "S_EDIT=yes"}, "\"yes\" is not a whole number"},
        {{"power", power, "--form", "F", "--all-rights", "1.5"}, "\"1.5\" is not a whole number"},
        {{"power", power, "--form", "F", "--bogus"}, "bogus"},
        {{"kestrel", power, "--dep-no"}, "dep-no"},
        {{"print"}, "exactly one FILE"},
    };
    for (const UsageCase &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(run(c.arguments), 2);
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("usage: redeem-admin"))) << err.toStdString();
        EXPECT_TRUE(out.isEmpty());
        // A wrong command line must be refused before anything is written.
        EXPECT_FALSE(QFile::exists(power));
    }
}

TEST_F(AdminCommand, HelpGoesToStandardOutput)
{
    EXPECT_EQ(run({"help"}), 0);
    EXPECT_TRUE(out.startsWith(QStringLiteral("usage: redeem-admin"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("S_INSERT S_DELETE S_EDIT S_POST S_BROWSE S_PRINT S_AGREE")));
    EXPECT_TRUE(err.isEmpty());
}

// The message is again only a part of the error output; what names the case in a failed check.
struct FailureCase {
    const char *what;
    const char *content; // nullptr: no file
    QStringList arguments;
    const char *message;
};

TEST_F(AdminCommand, FailuresExitWithOneAndLeaveTheFileAlone)
{
    const QString path = file("Power.dat");
    const char noAgree[] =
        R"({"fields":[{"name":"Form_name","type":"text"},{"name":"S_INSERT","type":"integer"},
        {"name":"S_DELETE","type":"integer"},{"name":"S_EDIT","type":"integer"},{"name":"S_POST","type":"integer"},
        {"name":"S_BROWSE","type":"integer"},{"name":"S_PRINT","type":"integer"}],"rows":[]})";
    const char noAccLink[] = R"({"fields":[{"name":"DEP_NO","type":"text"}],"rows":[["D01"]]})";
    // The last two values are refused with their code point. The second lies outside the 16-bit
    // range and must appear as the single number U+1F600, not as its two surrogates.
    const FailureCase cases[] = {
        {"print a missing file", nullptr, {"print", path}, "does not exist"},
        {"print a file that is not a record set",
         "Form_name=FormRedeem",
         {"print", path},
         "not a saved record set"},
        {"power on a table without S_AGREE",
         noAgree,
         {"power", path, "--form", "F"},
         "\"S_AGREE\" is missing"},
        {"kestrel on a table without ACC_LINK",
         noAccLink,
         {"kestrel", path, "--dep-no", "D02"},
         "\"ACC_LINK\" is missing"},
        {"kestrel with a value Big5 cannot hold", nullptr, {"kestrel", path, "--dep-no", "한"}, "U+D55C"},
        {"power with a window name Big5 cannot hold", nullptr, {"power", path, "--form", "😀"}, "U+1F600"},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one path, so what the previous case left has to go first.
        QFile::remove(path);
        if (c.content)
            put(path, QString::fromUtf8(c.content));
        // For a case without a file this is the "<missing>" marker, so the comparison at the end
        // also proves that the failed command created none.
        const QByteArray before = bytes(path);
        EXPECT_EQ(run(c.arguments), 1);
        EXPECT_TRUE(err.contains(path)) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("usage:")));
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(bytes(path), before);
    }
}

} // namespace
