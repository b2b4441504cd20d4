/*
 * Checks how a record table is stored as JSON in Big5, with a "fields" list and a "rows" list, and
 * read back with typed values. The fixture supplies a path in a temporary directory and raw access
 * to the file's bytes, so a test can plant broken content or inspect what was stored without going
 * through the reader or writer it checks. Failures arrive as an Error whose message must contain
 * the path and a fragment that points to the fault. Successful loads compare the type of a value
 * as well as the value, and a refused save must leave the earlier file unchanged.
 */
#include "platform/data/saved_record_set_file.h"
#include "platform/error.h"
#include "platform/text/big5.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

using namespace redeem;
using data::FieldDef;
using data::FieldKind;
using data::RecordTable;

namespace {

// GoogleTest builds a new fixture for each test, so the tests share no directory and no file.
class SavedRecordSetFile : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running with an unusable path.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void put(const QByteArray &bytes) const
    {
        QFile file(path);
        // The assertion returns from put() alone; the calling test goes on and fails at its own
        // checks. The file is closed when the function ends, so the bytes are on hand for the
        // reader afterwards.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QByteArray bytes() const
    {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The message of the Error that `action` raises; empty when none.
    template <typename Action> static QString errorOf(Action action)
    {
        // Other exception types pass through and fail the test. When nothing is raised the empty
        // result contains no path, so the callers' checks fail for a missing error too.
        try {
            action();
        } catch (const Error &e) {
            return e.message();
        }
        return {};
    }

    // Must stay declared before path, whose initializer calls it; members are initialized in the
    // order of declaration. Its destructor removes the directory with its contents.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Power.dat"));
};

FieldDef field(const char *name, FieldKind kind, int size = 0)
{
    return fieldDef(QString::fromLatin1(name), kind, size);
}

// The message is a fragment to be found in the error, so the wording around it may change without
// breaking the case.
struct LoadErrorCase {
    const char *what;
    const char *content; // nullptr: no file
    const char *message;
};

TEST_F(SavedRecordSetFile, LoadErrorsNameTheFileAndTheFault)
{
    // The first Big5 case ends in a lead byte with no second byte. In the next one a quote follows
    // the lead byte; it is no valid second byte, so it must be reported and not swallowed as half
    // of a character. Rows and fields are counted from 1 in the messages: a bad value in the
    // second row is "row 2". A missing type is reported as the empty type "".
    const LoadErrorCase cases[] = {
        {"missing file", nullptr, "does not exist"},
        {"broken Big5 character", "{\"fields\":[],\"rows\":[]}\xa4", "not Big5"},
        {"Big5 lead byte before a quote", "{\"fields\":[{\"name\":\"\xa4\"}],\"rows\":[]}", "not Big5"},
        {"not JSON", "Form_name,S_INSERT\nFormRedeem,1\n", "not a saved record set"},
        {"list at the top", "[]", "\"fields\" and \"rows\""},
        {"fields not a list", "{\"fields\":{},\"rows\":[]}", "\"fields\" and \"rows\""},
        {"rows missing", "{\"fields\":[]}", "\"fields\" and \"rows\""},
        {"field not an object", "{\"fields\":[\"A\"],\"rows\":[]}", "field 1 has no name"},
        {"field without name", "{\"fields\":[{\"type\":\"text\"}],\"rows\":[]}", "field 1 has no name"},
        {"unknown type", "{\"fields\":[{\"name\":\"A\",\"type\":\"date\"}],\"rows\":[]}",
         "\"A\" has the unknown type \"date\""},
        {"type missing", "{\"fields\":[{\"name\":\"A\"}],\"rows\":[]}", "\"A\" has the unknown type \"\""},
        {"type in capitals", "{\"fields\":[{\"name\":\"A\",\"type\":\"TEXT\"}],\"rows\":[]}", "unknown type"},
        {"negative size", "{\"fields\":[{\"name\":\"A\",\"type\":\"text\",\"size\":-1}],\"rows\":[]}",
         "size of the field \"A\""},
        {"size as text", "{\"fields\":[{\"name\":\"A\",\"type\":\"text\",\"size\":\"10\"}],\"rows\":[]}",
         "size of the field \"A\""},
        {"same name in other case",
         "{\"fields\":[{\"name\":\"DEP_NO\",\"type\":\"text\"},{\"name\":\"dep_no\",\"type\":\"text\"}],"
         "\"rows\":[]}",
         "\"dep_no\" appears twice"},
        {"row too short",
         "{\"fields\":[{\"name\":\"A\",\"type\":\"text\"},{\"name\":\"B\",\"type\":\"text\"}],"
         "\"rows\":[[\"x\",\"y\"],[\"x\"]]}",
         "row 2 does not hold one value for each of the 2 fields"},
        {"row too long", "{\"fields\":[{\"name\":\"A\",\"type\":\"text\"}],\"rows\":[[\"x\",\"y\"]]}",
         "row 1 does not hold"},
        {"row not a list", "{\"fields\":[{\"name\":\"A\",\"type\":\"text\"}],\"rows\":[{\"A\":\"x\"}]}",
         "row 1 does not hold"},
        {"number in a text field", "{\"fields\":[{\"name\":\"A\",\"type\":\"text\"}],\"rows\":[[1]]}",
         "row 1, field \"A\": the value is not text"},
        {"fraction in an integer field",
         "{\"fields\":[{\"name\":\"S_EDIT\",\"type\":\"integer\"}],\"rows\":[[1],[1.5]]}",
         "row 2, field \"S_EDIT\": the value is not an integer"},
        {"text in an integer field",
         "{\"fields\":[{\"name\":\"S_EDIT\",\"type\":\"integer\"}],\"rows\":[[\"1\"]]}", "not an integer"},
        {"boolean in an integer field",
         "{\"fields\":[{\"name\":\"S_EDIT\",\"type\":\"integer\"}],\"rows\":[[true]]}", "not an integer"},
        {"text in a float field", "{\"fields\":[{\"name\":\"R\",\"type\":\"float\"}],\"rows\":[[\"0.5\"]]}",
         "the value is not a number"},
    };
    for (const LoadErrorCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case wrote, so that the case without content really finds no
        // file.
        QFile::remove(path);
        if (c.content)
            put(c.content);
        const QString message = errorOf([&] { data::readSavedRecordSet(path); });
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
    }
}

TEST_F(SavedRecordSetFile, LoadsFieldsAndTypedValues)
{
    // The literal is UTF-8 in the source and has to be encoded first, as the reader expects Big5.
    // The extra "comment" member must not disturb the load.
    put(big5::encode(QString::fromUtf8(R"({"fields":[{"name":"Form_name","type":"text","size":50},
        {"name":"S_INSERT","type":"integer"},{"name":"RATE","type":"float"}],
        "rows":[["應付票據",1,0.5],[null,-2,3],["",null,null]],"comment":"ignored"})"),
                     "test"));
    const RecordTable table = data::readSavedRecordSet(path);

    ASSERT_EQ(table.fields.size(), 3);
    EXPECT_EQ(table.fields[0].name, QStringLiteral("Form_name"));
    EXPECT_EQ(table.fields[0].kind, FieldKind::Text);
    EXPECT_EQ(table.fields[0].size, 50);
    EXPECT_EQ(table.fields[1].kind, FieldKind::Integer);
    // The field has no "size" in the file, which reads as 0.
    EXPECT_EQ(table.fields[1].size, 0);
    EXPECT_EQ(table.fields[2].kind, FieldKind::Float);

    // A JSON null becomes an invalid QVariant in a field of any of the three kinds, while "" in a
    // text field stays a string. The 3 in the float column arrives as the double 3.0.
    const QList<QList<QVariant>> expected{
        {QString::fromUtf8("應付票據"), qint64(1), 0.5},
        {QVariant(), qint64(-2), 3.0},
        {QString(), QVariant(), QVariant()},
    };
    ASSERT_EQ(table.rows.size(), expected.size());
    for (qsizetype r = 0; r < expected.size(); ++r)
        for (qsizetype f = 0; f < 3; ++f) {
            SCOPED_TRACE(testing::Message() << "row " << r << " field " << f);
            // QVariant compares numbers across types, so an integer 3 would equal 3.0. The type
            // check catches a value stored in the wrong kind.
            EXPECT_EQ(table.rows[r][f].typeId(), expected[r][f].typeId());
            EXPECT_EQ(table.rows[r][f], expected[r][f]);
        }
}

TEST_F(SavedRecordSetFile, RoundTripKeepsChineseTextNullsAndExactNumbers)
{
    RecordTable table;
    table.fields = {field("DEP_NO", FieldKind::Text, 10), field("ACC_LINK", FieldKind::Text, 1),
                    field("COUNT", FieldKind::Integer), field("AMOUNT", FieldKind::Float)};
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: a path through double would return
    // 9007199254740992. The smallest qint64 tests the other end of the range, and the last text
    // needs JSON escapes for quotes, backslash and tab.
    table.rows = {
        {QString::fromUtf8("會計部"), QStringLiteral("Y"), qint64(9007199254740993), 0.1},
        {QVariant(), QString(), std::numeric_limits<qint64>::min(), -1234567.875},
        {QString::fromUtf8("€碁╔ \"quoted\" \\ tab\t"), QVariant(), QVariant(), QVariant()},
    };
    data::writeSavedRecordSet(path, table);

    const QByteArray stored = bytes();
    // A round trip alone would also succeed if both sides used UTF-8, so the stored bytes are
    // searched for the Big5 form and for the absence of the UTF-8 form.
    EXPECT_TRUE(stored.contains(big5::encode(QString::fromUtf8("會計部"), "test")));
    EXPECT_FALSE(stored.contains(QString::fromUtf8("會計部").toUtf8()));

    const RecordTable loaded = data::readSavedRecordSet(path);
    // The sizes are asserted before the loops, since indexing a shorter list would go out of
    // range.
    ASSERT_EQ(loaded.fields.size(), table.fields.size());
    for (qsizetype f = 0; f < table.fields.size(); ++f) {
        EXPECT_EQ(loaded.fields[f].name, table.fields[f].name);
        EXPECT_EQ(loaded.fields[f].kind, table.fields[f].kind);
        EXPECT_EQ(loaded.fields[f].size, table.fields[f].size);
    }
    ASSERT_EQ(loaded.rows.size(), table.rows.size());
    for (qsizetype r = 0; r < table.rows.size(); ++r)
        for (qsizetype f = 0; f < table.fields.size(); ++f) {
            SCOPED_TRACE(testing::Message() << "row " << r << " field " << f);
            EXPECT_EQ(loaded.rows[r][f].typeId(), table.rows[r][f].typeId());
            EXPECT_EQ(loaded.rows[r][f], table.rows[r][f]);
        }
}

TEST_F(SavedRecordSetFile, EmptyTableRoundTrips)
{
    // No fields and no rows is a valid table, so it must be written in a form that the reader
    // accepts.
    data::writeSavedRecordSet(path, RecordTable{});
    const RecordTable loaded = data::readSavedRecordSet(path);
    EXPECT_TRUE(loaded.fields.isEmpty());
    EXPECT_TRUE(loaded.rows.isEmpty());
}

struct SaveErrorCase {
    const char *what;
    RecordTable table;
    const char *message;
};

TEST_F(SavedRecordSetFile, RefusedSaveNamesTheFileAndKeepsTheOldOne)
{
    const QList<FieldDef> fields{field("Form_name", FieldKind::Text), field("S_EDIT", FieldKind::Integer),
                                 field("RATE", FieldKind::Float)};
    // The first row of the "number in a text field" case is valid, so the error has to name row 2.
    // A plain int passes for an integer there. Infinity is refused because JSON has no number for
    // it, and "a" clashes with "A" because field names ignore case.
    const SaveErrorCase cases[] = {
        {"character Big5 cannot hold", {fields, {{QString::fromUtf8("付款😀"), 1, 1.0}}}, "U+1F600"},
        {"text in an integer field",
         {fields, {{QStringLiteral("F"), QStringLiteral("1"), 1.0}}},
         "row 1, field \"S_EDIT\""},
        {"number in a text field",
         {fields, {{QStringLiteral("F"), 1, 1.0}, {7, 1, 1.0}}},
         "row 2, field \"Form_name\""},
        {"infinity",
         {fields, {{QStringLiteral("F"), 1, std::numeric_limits<double>::infinity()}}},
         "field \"RATE\""},
        {"row of the wrong length", {fields, {{QStringLiteral("F"), 1}}}, "row 1 does not hold"},
        {"name used twice", {{field("A", FieldKind::Text), field("a", FieldKind::Text)}, {}}, "field 2"},
    };
    const QByteArray before = "old content";
    for (const SaveErrorCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for each case, so that a save which damaged the file in one case cannot
        // affect the next.
        put(before);
        const QString message = errorOf([&] { data::writeSavedRecordSet(path, c.table); });
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
        // A refusal must not leave a truncated or half-written file: even an error found in row 2
        // comes with the old bytes intact.
        EXPECT_EQ(bytes(), before);
    }
}

TEST_F(SavedRecordSetFile, RequiredFieldsAreNamedWhenMissing)
{
    RecordTable table;
    table.fields = {field("dep_no", FieldKind::Text)};
    // The name matches in spite of its letter case. No file exists at the path, so the check works
    // on the table in memory and uses the path for its message.
    EXPECT_NO_THROW(data::requireFields(table, {QStringLiteral("DEP_NO")}, path));
    const QString message = errorOf([&] {
        // DEP_NO is present and ACC_LINK is not, so the message has to quote ACC_LINK.
        data::requireFields(table, {QStringLiteral("DEP_NO"), QStringLiteral("ACC_LINK")}, path);
    });
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("\"ACC_LINK\""))) << message.toStdString();
}

} // namespace
