/*
 * Checks how Firebird column types turn into field descriptions and QVariant values, and that the
 * different ways of reading agree. The fixture fills table V with one complete row and one that is
 * null except for REQ. The first test compares a plain query with values written out by hand. The
 * cursor and packed tests then use plain queries as their reference, so they rely on that first
 * check holding.
 */
#include "platform/sql/connection.h"
#include "platform/sql/script.h"
#include "platform/sql/statement.h"
#include "support/firebird_fixture.h"

#include <gtest/gtest.h>

using namespace redeem;
using namespace redeem::sql;
using data::FieldKind;

namespace {

class ValueTypes : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Every column but REQ is null in the second row, and REQ also gives the queries a stable
        // order. The list of expected values follows the column order of this create statement.
        runScript(
            connection,
            QStringLiteral("create table V (C char(4), VC varchar(10), S smallint, I integer, B bigint,\n"
                           "  N numeric(10,2), D decimal(18,4), F float, DP double precision,\n"
                           "  DT date, TM time, TS timestamp, REQ integer not null);\n"
                           "insert into V values ('ab', 'xyz', -3, 70000, 9000000000, 1234.56, -0.0001,\n"
                           "  1.5, 2.25, '2024-03-05', '14:03:27', '2024-03-05 14:03:27.1234', 1);\n"
                           "insert into V (REQ) values (2);\n"));
    }

    // Declared before the connection, which is built from its parameters and must close before the
    // database goes.
    testsupport::ThrowawayDatabase database;
    Connection connection{database.params()};
};

// What one column should give: its name, kind and size, and its value in the first row. Size is
// the declared length for char and varchar, and 0 for the other types, dates included.
struct Expected {
    const char *name;
    FieldKind kind;
    int size;
    QVariant value;
};

} // namespace

TEST_F(ValueTypes, EachColumnTypeReadsAsItsKindAndNullsAsInvalid)
{
    const data::RecordTable table = connection.query(QStringLiteral("select * from V order by REQ"));
    // One entry for each column of V, in order, as select * returns them. 9000000000 does not fit
    // in 32 bits, so it shows that integers are read at full width. Numeric and decimal columns
    // arrive as floating point, and dates as text with slashes.
    const Expected expected[] = {
        {"C", FieldKind::Text, 4, QStringLiteral("ab  ")}, // kept as stored, padding included
        {"VC", FieldKind::Text, 10, QStringLiteral("xyz")},
        {"S", FieldKind::Integer, 0, qint64(-3)},
        {"I", FieldKind::Integer, 0, qint64(70000)},
        {"B", FieldKind::Integer, 0, qint64(9000000000)},
        {"N", FieldKind::Float, 0, 1234.56},
        {"D", FieldKind::Float, 0, -0.0001},
        {"F", FieldKind::Float, 0, 1.5},
        {"DP", FieldKind::Float, 0, 2.25},
        {"DT", FieldKind::Text, 0, QStringLiteral("2024/03/05")},
        {"TM", FieldKind::Text, 0, QStringLiteral("14:03:27")},
        {"TS", FieldKind::Text, 0, QStringLiteral("2024/03/05 14:03:27.1234")},
        {"REQ", FieldKind::Integer, 0, qint64(1)},
    };
    // Guards the loop below, which uses the same index for the fields and for the expected list.
    ASSERT_EQ(table.fields.size(), std::size(expected));
    ASSERT_EQ(table.rows.size(), 2);
    for (qsizetype i = 0; i < table.fields.size(); ++i) {
        const Expected &e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(table.fields[i].name, QString::fromLatin1(e.name));
        EXPECT_EQ(table.fields[i].kind, e.kind);
        EXPECT_EQ(table.fields[i].size, e.size);
        // REQ, the last column, is the only one declared not null.
        EXPECT_EQ(table.fields[i].required, i == table.fields.size() - 1);
        const QVariant value = table.rows[0][i];
        // Compared apart from the value because QVariant treats equal numbers of different types
        // as equal: an int 1 would pass for a qint64 1.
        EXPECT_EQ(value.typeId(), e.value.typeId());
        EXPECT_EQ(value, e.value);
        // REQ is left out because the second row holds 2 there, not null.
        if (i < table.fields.size() - 1) {
            EXPECT_FALSE(table.rows[1][i].isValid()) << "NULL must read as an invalid QVariant";
        }
    }
}

TEST_F(ValueTypes, FieldNamesAreTheAliases)
{
    const data::RecordTable table = connection.query(
        QStringLiteral("select VC as \"Name x\", I + 1 as NEXT_I, count(*) from V group by 1, 2"));
    ASSERT_EQ(table.fields.size(), 3);
    EXPECT_EQ(table.fields[0].name, QStringLiteral("Name x"));
    EXPECT_EQ(table.fields[1].name, QStringLiteral("NEXT_I"));
    // A count without an alias takes the name the server gives it.
    EXPECT_EQ(table.fields[2].name, QStringLiteral("COUNT"));
    // Looking a field up ignores letter case: next_i finds NEXT_I at index 1.
    EXPECT_EQ(table.indexOf(QStringLiteral("next_i")), 1);
}

TEST_F(ValueTypes, ACursorGivesTheSameRowsOneAtATime)
{
    runScript(connection, QStringLiteral("create table R (K integer, T varchar(10));\n"));
    // Prepared once and run 250 times with new values for :k and :t.
    Statement insert(connection, QStringLiteral("insert into R values (:k, :t)"));
    // Each K divisible by 3 gets a null T, 83 of the 250 rows, so nulls and texts alternate and a
    // value left over from the row before would show.
    for (int k = 1; k <= 250; ++k)
        insert.execute({{"k", k}, {"t", k % 3 ? QVariant(QStringLiteral("n%1").arg(k)) : QVariant()}});

    const QString select = QStringLiteral("select K, T from R order by K");
    const data::RecordTable whole = connection.query(select);
    Cursor cursor = connection.open(select);
    // The fields are known before the first call of next().
    EXPECT_EQ(cursor.fields().size(), 2);
    EXPECT_EQ(cursor.fields()[1].name, QStringLiteral("T"));
    QList<QList<QVariant>> rows;
    // next() moves to a row and row() reads it, so next() has to come first, for the first row
    // too.
    while (cursor.next())
        rows.append(cursor.row());
    EXPECT_EQ(whole.rows.size(), 250);
    EXPECT_EQ(rows, whole.rows);
    // Asking again past the end gives false once more, and row() is then empty rather than a
    // repeat of the last row.
    EXPECT_FALSE(cursor.next());
    EXPECT_TRUE(cursor.row().isEmpty());
}

TEST_F(ValueTypes, PackedRowsReadAsThePlainRowsDo)
{
    // Adds a third row with multi-byte text to the complete row and the nearly null one, so the
    // comparison covers all three.
    connection.execute(QStringLiteral("insert into V (VC, C, REQ) values (:text, :empty, 3)"),
                       {{"text", QStringLiteral("銀行€碁")}, {"empty", QStringLiteral("")}});
    const QString query = QStringLiteral("select * from V order by REQ");
    const data::RecordTable plain = connection.query(query);
    const data::PackedTable packed = connection.queryPacked(query);

    EXPECT_TRUE(packed.valuesHaveFieldKinds);
    ASSERT_EQ(packed.fields.size(), plain.fields.size());
    ASSERT_EQ(qsizetype(packed.rows.size()), plain.rows.size());
    for (qsizetype row = 0; row < plain.rows.size(); ++row)
        for (int column = 0; column < plain.fields.size(); ++column) {
            SCOPED_TRACE(plain.fields[column].name.toStdString() + " of row " + std::to_string(row));
            EXPECT_EQ(packed.fields[column].kind, plain.fields[column].kind);
            const QVariant value = packed.rows[std::size_t(row)].value(column);
            // The type is compared as well, since equal numbers of different types would pass the
            // comparison below.
            EXPECT_EQ(value.typeId(), plain.rows[row][column].typeId());
            EXPECT_EQ(value, plain.rows[row][column]);
        }
}

TEST_F(ValueTypes, PackedRowsComeLaidOutAsTheRecordSetsFieldsWhenEachHasAColumn)
{
    const QString query = QStringLiteral("select * from V order by REQ");
    const data::RecordTable plain = connection.query(query);
    // Has no column in V. Being marked as calculated is what lets the layout be accepted without
    // one.
    data::FieldDef calculated = data::fieldDef(QStringLiteral("LINE_NO"), FieldKind::Integer);
    calculated.calculated = true;
    // Named as the record set declares them: another order, another letter
    // case, a calculated field between, most columns left out.
    const QList<data::FieldDef> layout = {data::fieldDef(QStringLiteral("REQ"), FieldKind::Integer), calculated,
                                          data::fieldDef(QStringLiteral("vc"), FieldKind::Text),
                                          data::fieldDef(QStringLiteral("DT"), FieldKind::Text)};
    // The layout decides which fields come back and in what order. Their descriptions come from
    // the columns, so the field asked for as "vc" returns as VC with size 10.
    const data::PackedTable packed = connection.queryPacked(query, {}, layout);

    ASSERT_EQ(packed.fields.size(), 4);
    EXPECT_EQ(packed.fields[0].name, QStringLiteral("REQ"));
    EXPECT_TRUE(packed.fields[0].required) << "the column's own description";
    EXPECT_TRUE(packed.fields[1].calculated);
    EXPECT_EQ(packed.fields[1].name, QStringLiteral("LINE_NO"));
    EXPECT_EQ(packed.fields[2].name, QStringLiteral("VC"));
    EXPECT_EQ(packed.fields[2].size, 10);
    ASSERT_EQ(qsizetype(packed.rows.size()), plain.rows.size());
    // Gives the plain column for each place in the layout: 12 for REQ, 1 for VC and 9 for DT. The
    // -1 marks the calculated field, whose value must be an invalid QVariant in each row.
    const int columns[] = {plain.indexOf(QStringLiteral("REQ")), -1, plain.indexOf(QStringLiteral("VC")),
                           plain.indexOf(QStringLiteral("DT"))};
    for (qsizetype row = 0; row < plain.rows.size(); ++row)
        for (int field = 0; field < 4; ++field) {
            SCOPED_TRACE(std::to_string(field) + " of row " + std::to_string(row));
            const QVariant expected = columns[field] < 0 ? QVariant() : plain.rows[row][columns[field]];
            EXPECT_EQ(packed.rows[std::size_t(row)].value(field), expected);
        }

    // A stored field without a column: the rows as the statement gives them,
    // for the record set to name the missing field.
    const data::PackedTable unchanged =
        connection.queryPacked(query, {}, {layout[0], data::fieldDef(QStringLiteral("GONE"), FieldKind::Text)});
    // GONE is neither a column nor calculated, so the whole layout is set aside: all 13 fields
    // come back, not just REQ.
    EXPECT_EQ(unchanged.fields.size(), plain.fields.size());
}
