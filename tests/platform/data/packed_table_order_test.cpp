// Rows put in the order Firebird gives a text column: nulls first, then the
// bytes, the shorter text as if padded with blanks; texts longer than the
// key kept side by side are settled on their whole bytes. (A test of the
// document's headers compares the same order with Firebird's own.)

#include "platform/data/packed_table.h"

#include <gtest/gtest.h>

using namespace redeem::data;

namespace {

// A row of one Big5 text, or a null, or a text set since it was fetched.
PackedValues fetched(const char *bytes, std::size_t size)
{
    PackedValuesWriter writer;
    writer.big5(bytes, size);
    return writer.take();
}

// How a row's text reads with trailing blanks dropped: texts that differ
// only in them are equal, and come in no particular order among themselves.
QString shown(const PackedValues &row)
{
    if (row.isNull(0))
        return QStringLiteral("<null>");
    QString text = row.value(0).toString();
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

} // namespace

TEST(OrderByText, NullsFirstThenBytesWithBlanksPaddingTheShorter)
{
    const std::string nul(1, '\0');
    const std::string rows[] = {"AB", "A ", "a", "A\x01", "", nul, " ", "A", "20261205000199999",
                                "20261205000199990", "202612050001", "20261205000199999 "};
    PackedTable table;
    for (const std::string &bytes : rows)
        table.rows.push_back(fetched(bytes.data(), bytes.size()));
    PackedValuesWriter writer;
    writer.null();
    table.rows.push_back(writer.take());
    writer.text(QStringLiteral("A0"));
    table.rows.push_back(writer.take());

    orderByText(table, 0);
    QStringList order;
    for (const PackedValues &row : table.rows)
        order << shown(row);
    EXPECT_EQ(order, QStringList({"<null>", QString(QChar(0)), "", "", "202612050001", "20261205000199990",
                                  "20261205000199999", "20261205000199999", "A\x01", "A", "A", "A0", "AB", "a"}));
}
