// Reading and assigning fields of a record set: kinds, conversions, widths.

#include "platform/data/field_value.h"
#include "platform/data/record_set.h"
#include "platform/data/record_set_error.h"

#include "support/error_text.h"
#include <cmath>

#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace redeem::data {
namespace {

// CODE is limited to 4 bytes, and the width 0 of NOTE means no limit. The order matters too: the
// provider's row and the expected index of AMOUNT follow it.
const QList<FieldDef> fields{fieldDef("CODE", FieldKind::Text, 4), fieldDef("NOTE", FieldKind::Text, 0),
                             fieldDef("AMOUNT", FieldKind::Float), fieldDef("COUNT", FieldKind::Integer)};

// "S" with one record of nulls, being edited.
std::unique_ptr<RecordSet> editedSet()
{
    auto set = std::make_unique<RecordSet>("S", fields);
    // The nested braces make one row of four invalid variants, one for each field, which read as
    // null. The set needs this record, since editing an empty one would start an insert instead.
    set->setProvider([](const ProviderCommand &) { return RecordTable{fields, {{{}, {}, {}, {}}}}; });
    set->open();
    set->edit();
    return set;
}

using test::errorOf;

TEST(FloatText, IsTheShortestGeneralFormWithFifteenDigits)
{
    // The exponent form starts at 1E15 and below 0.0001: 999999999999999 and 0.0001 stay plain,
    // while 1e15 and 0.00001 do not. Rounding to 15 significant digits turns 0.30000000000000004
    // into "0.3" and ends 123456789012345678 in ...346E17.
    const std::pair<double, const char *> cases[] = {
        {1500, "1500"},
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {0, "0"},
        {0.30000000000000004, "0.3"},
        {1234567.891, "1234567.891"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {123456789012345678.0, "1.23456789012346E17"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-0.000012345, "-1.2345E-5"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(floatText(value), text) << value;
}

TEST(DisplayText, ShowsFloatsInPlainDecimalsAndOtherValuesAsHeld)
{
    // Floats appear without an exponent here, with zeros filling the places beyond the 15 digits.
    // Text is left alone, so the string "1E5" stays as typed, and negative zero loses its sign.
    const std::pair<QVariant, const char *> cases[] = {
        {1500.0, "1500"},
        {0.1 + 0.2, "0.3"},
        {0.1 + 0.7, "0.8"},
        {0.00001, "0.00001"},
        {1e-20, "0.00000000000000000001"},
        {1e20, "100000000000000000000"},
        {123456789012345678.0, "123456789012346000"}, // 15 significant digits
        {1234567.891, "1234567.891"},
        {-2.25, "-2.25"},
        {-0.000012345, "-0.000012345"},
        {-1e15, "-1000000000000000"},
        {0.0, "0"},
        {-0.0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {qint64(-42), "-42"},
        {QString("1E5"), "1E5"},
        {QVariant(), ""},
    };
    for (const auto &[held, text] : cases)
        EXPECT_EQ(displayText(held), text) << held.toString().toStdString();
}

TEST(RecordSetFields, ReadEachKindAsTextFloatAndInteger)
{
    struct Case {
        const char *field;
        QVariant assigned;
        const char *text;
        double number;
        qint64 integer;
        const char *error; // of reading as a number
    };
    // COUNT rounds when assigned, so 2.5 reads as 2 even as a float, while AMOUNT keeps 2.5 and
    // rounds only when read as an integer. NOTE keeps the spaces of " 1.5e3 " yet reads as 1500.
    // Null reads as 0 without an error, but empty text in NOTE is not a number.
    const Case cases[] = {
        {"AMOUNT", QVariant(), "", 0, 0, ""},
        {"AMOUNT", 1500.0, "1500", 1500, 1500, ""},
        {"AMOUNT", 2.5, "2.5", 2.5, 2, ""}, // half to even
        {"AMOUNT", 3.5, "3.5", 3.5, 4, ""},
        {"AMOUNT", "12.75", "12.75", 12.75, 13, ""},
        {"AMOUNT", qint64(7), "7", 7, 7, ""},
        {"COUNT", QVariant(), "", 0, 0, ""},
        {"COUNT", 42, "42", 42, 42, ""},
        {"COUNT", 2.5, "2", 2, 2, ""},
        {"COUNT", " 9 ", "9", 9, 9, ""},
        {"NOTE", QVariant(), "", 0, 0, ""},
        {"NOTE", " 1.5e3 ", " 1.5e3 ", 1500, 0, "S: ' 1.5e3 ' is not a valid integer value"},
        {"NOTE", "12", "12", 12, 12, ""},
        {"NOTE", 0.25, "0.25", 0.25, 0, "S: '0.25' is not a valid integer value"},
        {"NOTE", "abc", "abc", 0, 0, "S: 'abc' is not a valid floating point value"},
        {"NOTE", "", "", 0, 0, "S: '' is not a valid floating point value"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.assigned.toString().toStdString());
        auto set = editedSet();
        set->setValue(c.field, c.assigned);
        EXPECT_EQ(set->isNull(c.field), !c.assigned.isValid());
        EXPECT_EQ(set->asString(c.field), c.text);
        // The comparison sits inside errorOf(), so when the read throws it is not reached and the
        // 0 in that row is not checked. If both reads fail, the float message is the one compared.
        const QString floatError = errorOf([&] { EXPECT_DOUBLE_EQ(set->asFloat(c.field), c.number); });
        const QString integerError = errorOf([&] { EXPECT_EQ(set->asInteger(c.field), c.integer); });
        EXPECT_EQ(floatError.isEmpty() ? integerError : floatError, c.error);
    }
}

TEST(RecordSetFields, RefuseValuesTheirKindCannotHoldAndKeepTheOldOne)
{
    struct Case {
        const char *field;
        QVariant assigned;
        const char *error;
    };
    // Text must be a finite number with a point as its decimal sign. 1e30 is beyond a 64-bit
    // integer, and the message shows it in the general form. The three characters of "中文字" take 2
    // bytes each in Big5, 6 in total against a width of 4.
    const Case cases[] = {
        {"AMOUNT", "abc", "S: 'abc' is not a valid floating point value"},
        {"AMOUNT", "inf", "S: 'inf' is not a valid floating point value"},
        {"AMOUNT", "1,5", "S: '1,5' is not a valid floating point value"},
        {"COUNT", "7.5", "S: '7.5' is not a valid integer value"},
        {"COUNT", 1e30, "S: '1E30' is not a valid integer value"},
        {"CODE", "abcde", "S: Field 'CODE' cannot hold more than 4 bytes"},
        {"CODE", "中文字", "S: Field 'CODE' cannot hold more than 4 bytes"},
        {"CODE", "😀", "S: Field 'CODE': the character \"😀\" (U+1F600) cannot be written in Big5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        auto set = editedSet();
        // Each field first gets a known value, so the checks below show both that the refused
        // field kept its old value and that the other two were not touched.
        set->setValue("AMOUNT", 1.0);
        set->setValue("COUNT", 1);
        set->setValue("CODE", "ok");
        EXPECT_EQ(errorOf([&] { set->setValue(c.field, c.assigned); }), c.error);
        EXPECT_EQ(set->asString("AMOUNT"), "1");
        EXPECT_EQ(set->asString("COUNT"), "1");
        EXPECT_EQ(set->asString("CODE"), "ok");
    }
}

TEST(RecordSetFields, TextWidthsCountBig5Bytes)
{
    auto set = editedSet();
    // Each text fills the width exactly: "ab中" is 1 + 1 + 2 bytes and "中文" is 2 + 2. Counting
    // UTF-8 bytes would refuse both of these.
    for (const char *fits : {"abcd", "中文", "ab中"}) {
        set->setValue("CODE", fits);
        EXPECT_EQ(set->asString("code"), fits);
    }
    // A field without a width takes any text.
    const QString longText(500, u'x');
    set->setValue("NOTE", longText);
    EXPECT_EQ(set->asString("NOTE"), longText);
}

TEST(RecordSetFields, EmptyTextClearsANumberField)
{
    auto set = editedSet();
    set->setValue("AMOUNT", 5.0);
    set->setValue("COUNT", 5);
    // Only number fields turn empty text into null. In a text field it stays a value of its own.
    set->setValue("AMOUNT", "");
    set->setValue("COUNT", "");
    EXPECT_TRUE(set->isNull("AMOUNT"));
    EXPECT_TRUE(set->isNull("COUNT"));
}

TEST(RecordSetFields, NumbersAssignedToTextAreWrittenAsTheSuiteWritesThem)
{
    auto set = editedSet();
    set->setValue("NOTE", 0.30000000000000004);
    // The comparison is with a string variant because the number is converted when assigned. The
    // digits dropped on the way to "0.3" cannot be read back.
    EXPECT_EQ(set->value("NOTE"), QVariant(QString("0.3")));
    set->setValue("NOTE", qint64(-12));
    EXPECT_EQ(set->value("NOTE"), QVariant(QString("-12")));
}

TEST(RecordSetFields, UnknownNamesAreRefusedByName)
{
    auto set = editedSet();
    // Reading, the null test and assignment all raise the same error. fieldIndex() below is the
    // way to ask without one: it returns -1 for an unknown name and otherwise a position counted
    // from 0, ignoring case.
    const std::function<void()> reads[] = {[&] { set->asString("NOPE"); }, [&] { set->asFloat("NOPE"); },
                                           [&] { set->isNull("NOPE"); }, [&] { set->setValue("NOPE", 1); }};
    for (const auto &read : reads)
        EXPECT_EQ(errorOf(read), "S: Field 'NOPE' not found");
    EXPECT_EQ(set->fieldIndex("amount"), 2);
    EXPECT_EQ(set->fieldIndex("NOPE"), -1);
}

TEST(RecordSetFields, AnEmptySetReadsAsNothing)
{
    RecordSet set("S", fields);
    set.setProvider([](const ProviderCommand &) { return RecordTable{fields, {}}; });
    // Open but without a record, the set answers reads with empty text, 0 or null instead of an
    // error, so callers need not check the count first.
    set.open();
    EXPECT_EQ(set.asString("CODE"), "");
    EXPECT_EQ(set.asFloat("AMOUNT"), 0);
    EXPECT_EQ(set.asInteger("COUNT"), 0);
    EXPECT_TRUE(set.isNull("NOTE"));
}

} // namespace
} // namespace redeem::data
