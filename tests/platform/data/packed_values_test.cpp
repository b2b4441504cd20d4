// A record's values kept packed read back exactly as they were written,
// whatever their kind, and one field can be replaced without the others.

#include "platform/data/packed_values.h"
#include "platform/text/big5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace redeem::data;

namespace {

// Seventy characters take 140 bytes in UTF-16, so this stands for a long text beside the short
// ones; the tests write it both as a QString and as Big5 bytes.
const QString longText = QString(70, QChar(u'兌'));

// Tests pick samples by position: 0 is the invalid value, 4 the mixed text, 5 the long text, 7 is
// 1.5 and 11 the last, a whole zero. Add new samples with those positions in mind, since the
// column lists and the shifted reads below count on twelve entries in this order.
QList<QVariant> samples()
{
    // The first three look alike but must stay apart: no value at all, a valid QString that is
    // null, and one that is empty but not null. The qint64 of -9000000000 does not fit 32 bits, so
    // a field narrowed to an int would show.
    return {QVariant(),
            QVariant(QString()),
            QVariant(QStringLiteral("")),
            QVariant(QStringLiteral("A1-2026/12/17")),
            QVariant(QStringLiteral("第一商業銀行€碁")),
            QVariant(longText),
            QVariant(QString(200, u'x')),
            QVariant(1.5),
            QVariant(-0.0),
            QVariant(std::numeric_limits<double>::infinity()),
            QVariant(qint64(-9000000000)),
            QVariant(qint64(0))};
}

// Equality of QVariants alone is too lenient: numbers of different types can compare equal, and so
// do 0.0 and -0.0. The type is therefore compared by itself. A NaN could not be passed here, as it
// never equals itself.
void expectSame(const QVariant &read, const QVariant &written)
{
    EXPECT_EQ(read.isValid(), written.isValid());
    EXPECT_EQ(read.typeId(), written.typeId());
    EXPECT_EQ(read, written);
    // Qt treats a null QString and an empty one as equal, so the difference between samples 1 and
    // 2 shows only through isNull().
    if (written.typeId() == QMetaType::QString) {
        EXPECT_EQ(read.toString().isNull(), written.toString().isNull());
    }
}

// The samples written one after another as one record.
PackedValues packedSamples()
{
    PackedValuesWriter writer;
    // One call per sample, the invalid one included, keeps field n of the record equal to sample
    // n.
    for (const QVariant &value : samples())
        writer.value(value);
    return writer.take();
}

} // namespace

TEST(PackedValues, EveryKindOfValueReadsBackAsWritten)
{
    const QList<QVariant> values = samples();
    const PackedValues packed = packedSamples();
    for (int field = 0; field < values.size(); ++field) {
        SCOPED_TRACE(field);
        expectSame(packed.value(field), values[field]);
        // Only the invalid sample counts as null. The null QString at field 1 is a valid QVariant,
        // so isNull(1) is expected to be false.
        EXPECT_EQ(packed.isNull(field), !values[field].isValid());
    }
    // Reading one past the last field, here field 12, gives an invalid value and counts as null
    // instead of failing; a record with no fields behaves so from field 0.
    EXPECT_FALSE(packed.value(int(values.size())).isValid());
    EXPECT_TRUE(packed.isNull(int(values.size())));
    EXPECT_FALSE(PackedValues().value(0).isValid());
}

TEST(PackedValues, NumbersReadBackBitForBitWholeOrNot)
{
    // This is 2^53, up to which a double holds each whole number exactly; the next double above it
    // is 2^53 + 2. With 1e300, whole but far beyond a 64-bit integer, these values probe the edges
    // of any shorter form for whole numbers.
    const double twoTo53 = 9007199254740992.0;
    const double numbers[] = {0.0,       -0.0,     1.0,     -1.0,    2.0,         46800.0,
                              -300000.0, twoTo53,  -twoTo53, twoTo53 + 2, 1e300,  46800.5,
                              -1e-300,   std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::infinity()};
    PackedValuesWriter writer;
    for (const double number : numbers)
        writer.number(number);
    const PackedValues packed = writer.take();
    for (int field = 0; field < int(std::size(numbers)); ++field) {
        SCOPED_TRACE(numbers[field]);
        const QVariant read = packed.value(field);
        // Whole numbers such as 46800.0 must also come back as doubles, not as integers. The
        // assertion ends the test on a wrong type, before the bits are compared.
        ASSERT_EQ(read.typeId(), QMetaType::Double);
        const double value = read.toDouble();
        // The bytes are compared because == would take 0.0 for -0.0 and would fail for the NaN
        // even when it was kept exactly.
        EXPECT_EQ(std::memcmp(&value, &numbers[field], sizeof value), 0);
    }
}

TEST(PackedValues, Big5BytesAreLentOnlyForTextsKeptAsFetched)
{
    PackedValuesWriter writer;
    const QByteArray fetched = redeem::big5::encode(QStringLiteral("第一商業銀行"), QStringLiteral("test"));
    writer.big5(fetched.constData(), std::size_t(fetched.size()));
    // With a size of 0 none of the pointed-to bytes belong to the text, so this writes an empty
    // fetched text. The temporary byte array lives until the call returns.
    writer.big5(longText.toLatin1().constData(), 0);
    writer.null();
    writer.number(2);
    writer.text(QStringLiteral("兌現"));
    const QByteArray longBytes(300, 'x');
    writer.big5(longBytes.constData(), std::size_t(longBytes.size()));
    const PackedValues packed = writer.take();
    EXPECT_EQ(packed.big5Bytes(0), std::string_view(fetched.constData(), std::size_t(fetched.size())));
    // An empty fetched text lends an empty view, which differs from the nullopt given for nulls,
    // numbers and texts set as QString. A caller must test for nullopt, not for emptiness.
    EXPECT_EQ(packed.big5Bytes(1), std::string_view());
    EXPECT_EQ(packed.big5Bytes(2), std::nullopt);
    EXPECT_EQ(packed.big5Bytes(3), std::nullopt);
    EXPECT_EQ(packed.big5Bytes(4), std::nullopt) << "set as text, not as fetched";
    EXPECT_EQ(packed.big5Bytes(5), std::string_view(longBytes.constData(), std::size_t(longBytes.size())));
    // Six fields were written, 0 to 5, so this one is past the end and has no bytes to lend.
    EXPECT_EQ(packed.big5Bytes(6), std::nullopt);
}

TEST(PackedValues, ValuesKeptInAnArenaReadAsOthersAndWhatLeavesItOutlivesIt)
{
    // Held by pointer so that the test can destroy the arena while records taken from it are still
    // in use.
    auto arena = std::make_unique<PackedArena>();
    const QList<QVariant> values = samples();
    std::vector<PackedValues> rows;
    // Enough rows to fill several of the arena's pieces.
    for (int row = 0; row < 3000; ++row) {
        PackedValuesWriter writer;
        // The row number goes first, so sample n sits in field n + 1 throughout this test.
        writer.value(QVariant(qint64(row)));
        for (const QVariant &value : values)
            writer.value(value);
        rows.push_back(writer.take(*arena));
    }
    // The first, a middle and the last row are read once the arena has finished growing, which
    // shows that later rows did not disturb earlier ones.
    for (int row : {0, 1499, 2999}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rows[std::size_t(row)].value(0), QVariant(qint64(row)));
        for (int field = 0; field < values.size(); ++field)
            expectSame(rows[std::size_t(row)].value(field + 1), values[field]);
    }
    // Four ways out of the arena are tried: a copy, a move followed by a change, a move, and an
    // assignment over a record that was itself moved out.
    PackedValues copied = rows[7];
    PackedValues changed = std::move(rows[8]);
    changed.set(1, QStringLiteral("改過"));
    PackedValues moved = std::move(rows[9]);
    moved = rows[10];
    // The rows go before the arena they were taken into; from here on only the records that left
    // it are read.
    rows.clear();
    arena.reset();
    EXPECT_EQ(copied.value(0), QVariant(qint64(7)));
    EXPECT_EQ(changed.value(0), QVariant(qint64(8)));
    EXPECT_EQ(changed.value(1), QVariant(QStringLiteral("改過")));
    // With the shift by one, field 12 is the last sample, and it must have survived the change of
    // field 1.
    expectSame(changed.value(int(values.size())), values.last());
    EXPECT_EQ(moved.value(0), QVariant(qint64(10)));
    PackedValues copyOfCopy = copied;
    EXPECT_EQ(copyOfCopy.values({0, 5}), copied.values({0, 5}));
}

TEST(PackedValues, CopyingFieldsRearrangesThemAsTheyAreKept)
{
    const QList<QVariant> values = samples();
    const PackedValues from = packedSamples();
    // The list mixes what a column map may hold: columns out of order, 3 twice, the null field 0,
    // and two that do not exist, -1 and 12. The missing ones must become null fields, so that the
    // fields after them keep their places.
    const QList<int> columns = {7, -1, 4, 0, int(values.size()), 3, 3, 9};
    PackedValuesWriter writer;
    writer.copyFields(from, columns);
    const PackedValues copied = writer.take();
    for (int field = 0; field < columns.size(); ++field) {
        SCOPED_TRACE(field);
        const int column = columns[field];
        expectSame(copied.value(field), column < 0 || column >= values.size() ? QVariant() : values[column]);
    }
    EXPECT_TRUE(copied.isNull(int(columns.size())));
}

TEST(PackedValues, SeveralFieldsReadTogetherComeInTheOrderAsked)
{
    const QList<QVariant> values = samples();
    const PackedValues packed = packedSamples();
    const int past = int(values.size());
    // Field 5 is asked for twice and 12 lies past the end; each request still gets its own slot in
    // the answer, so read[k] belongs to asked[k].
    const QList<int> asked = {5, 0, 11, 5, past, 3, 7};
    const QList<QVariant> read = packed.values(asked);
    ASSERT_EQ(read.size(), asked.size());
    for (qsizetype k = 0; k < asked.size(); ++k) {
        SCOPED_TRACE(asked[k]);
        expectSame(read[k], asked[k] < past ? values[asked[k]] : QVariant());
    }
    EXPECT_TRUE(packed.values({}).isEmpty());
    // A record without fields still answers with one invalid value per field asked for, not with a
    // shorter list.
    EXPECT_EQ(PackedValues().values({0, 2}), QList<QVariant>(2));
}

TEST(PackedValues, Big5BytesReadAsTheirText)
{
    PackedValuesWriter writer;
    for (const QString &text : {QStringLiteral("廠商名稱有限公司"), longText, QStringLiteral("ab  ")}) {
        const QByteArray bytes = redeem::big5::encode(text, {});
        writer.big5(bytes.constData(), std::size_t(bytes.size()));
    }
    const PackedValues packed = writer.take();
    EXPECT_EQ(packed.value(0), QVariant(QStringLiteral("廠商名稱有限公司")));
    EXPECT_EQ(packed.value(1), QVariant(longText));
    // The two trailing blanks are part of the text and must not be trimmed on reading.
    EXPECT_EQ(packed.value(2), QVariant(QStringLiteral("ab  ")));
}

TEST(PackedValues, SettingOneFieldKeepsTheOthersAndCopiesStayApart)
{
    const QList<QVariant> values = samples();
    PackedValues packed = packedSamples();
    // Taken before any change, so the last loop can tell whether setting fields in one record
    // reaches its copy.
    const PackedValues before = packed;

    for (int field = 0; field < values.size(); ++field) {
        // Each field takes the next sample, the last one wrapping round to the first. Thus field 4
        // grows from a short text to the long one, field 6 shrinks from 200 characters to a
        // number, and field 11 becomes null.
        packed.set(field, values[(field + 1) % values.size()]);
        for (int other = 0; other < values.size(); ++other) {
            SCOPED_TRACE(QStringLiteral("set %1, read %2").arg(field).arg(other).toStdString());
            // Fields up to the one just set hold the next sample and those after it still hold
            // their own: after setting field 2, field 1 reads sample 2 and field 3 reads sample 3.
            expectSame(packed.value(other),
                       other <= field ? values[(other + 1) % values.size()] : values[other]);
        }
    }
    for (int field = 0; field < values.size(); ++field)
        expectSame(before.value(field), values[field]);

    PackedValues grown;
    // Setting a field beyond the end lengthens the record; fields 0 to 2 come into being as nulls.
    grown.set(3, QStringLiteral("T"));
    EXPECT_TRUE(grown.isNull(0));
    EXPECT_EQ(grown.value(3), QVariant(QStringLiteral("T")));
    grown.clear();
    EXPECT_TRUE(grown.isNull(3));
}

TEST(PackedValues, CopyTakesOneFieldAsItIsKept)
{
    PackedValuesWriter writer;
    writer.value(QStringLiteral("票據"));
    writer.number(2.5);
    const PackedValues from = writer.take();
    // The writer starts an empty record after take(), so the copies below land in fields 0, 1 and
    // 2, while the record taken earlier stays readable as their source.
    writer.copy(from, 1);
    writer.copy(from, 0);
    // The source has no field 7; copying it still adds a field, a null one.
    writer.copy(from, 7);
    const PackedValues copied = writer.take();
    EXPECT_EQ(copied.value(0), QVariant(2.5));
    EXPECT_EQ(copied.value(1), QVariant(QStringLiteral("票據")));
    EXPECT_TRUE(copied.isNull(2));
}

TEST(PackedValues, FieldsFoundOnceReadAndCopyAsTheRecordItself)
{
    PackedValuesWriter writer;
    for (const QVariant &value : samples())
        writer.value(value);
    const QByteArray fetched = redeem::big5::encode(QStringLiteral("第一商業銀行"), QStringLiteral("test"));
    writer.big5(fetched.constData(), std::size_t(fetched.size()));
    const PackedValues packed = writer.take();
    const int count = int(samples().size()) + 1;
    PackedFields fields;
    // Read twice: the second record's fields replace the first's.
    fields.read(PackedValues());
    EXPECT_TRUE(fields.isNull(0));
    fields.read(packed);
    // The range runs one step outside the record at both ends, -1 and 13, since the fields found
    // once must answer there exactly as the record does.
    for (int field = -1; field <= count; ++field) {
        SCOPED_TRACE(field);
        expectSame(fields.value(field), packed.value(field));
        EXPECT_EQ(fields.isNull(field), packed.isNull(field));
        EXPECT_EQ(fields.big5Bytes(field), packed.big5Bytes(field));
        writer.copy(fields, field);
    }
    const PackedValues copied = writer.take();
    // Copying began with field -1, which added a null, so each source field sits one place further
    // on in the copy.
    for (int field = -1; field <= count; ++field)
        expectSame(copied.value(field + 1), packed.value(field));
}
