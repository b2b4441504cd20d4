/*
 * Checks how toPositional rewrites SQL with :name placeholders into SQL with question marks plus a
 * list of names. Each case runs as a test of its own, comparing both the rewritten text and the
 * names, which stand in the order of their question marks.
 */
#include "platform/sql/positional_sql.h"

#include <gtest/gtest.h>

using namespace redeem::sql;

struct PlaceholderCase {
    const char *sql;
    const char *positional;
    QStringList names;
};

class Placeholders : public ::testing::TestWithParam<PlaceholderCase> {};

TEST_P(Placeholders, BecomePositionalOutsideLiteralsNamesAndComments)
{
    const PositionalSql result = toPositional(QString::fromUtf8(GetParam().sql));
    EXPECT_EQ(result.text, QString::fromUtf8(GetParam().positional));
    EXPECT_EQ(result.names, GetParam().names);
}

// A name used twice is listed twice: "A = :x or B = :x" gives two question marks and the names x,
// x, so there is one name for each place. A colon followed by a digit, a space, a non-ASCII letter
// or the end of the text stays as it is. Doubled quotes do not end a literal or a quoted name.
INSTANTIATE_TEST_SUITE_P(
    Texts, Placeholders,
    ::testing::Values(
        PlaceholderCase{"select * from T", "select * from T", {}},
        PlaceholderCase{"update T set A = :a where B = :b_2", "update T set A = ? where B = ?", {"a", "b_2"}},
        PlaceholderCase{"where A = :x or B = :x", "where A = ? or B = ?", {"x", "x"}},
        PlaceholderCase{"where A=:x$1,:y", "where A=?,?", {"x$1", "y"}},
        PlaceholderCase{"where T = '12:30' and A = :a", "where T = '12:30' and A = ?", {"a"}},
        PlaceholderCase{"where T = 'it''s :not' and A = :a", "where T = 'it''s :not' and A = ?", {"a"}},
        PlaceholderCase{"select \"x:y\", \"q\"\":z\" from T where A = :a",
                        "select \"x:y\", \"q\"\":z\" from T where A = ?",
                        {"a"}},
        PlaceholderCase{
            "select 1 -- :gone\nfrom T where A = :a", "select 1 -- :gone\nfrom T where A = ?", {"a"}},
        PlaceholderCase{"select /* :gone\n:too */ :a from T", "select /* :gone\n:too */ ? from T", {"a"}},
        PlaceholderCase{"where A = '兌現:' and B = :名", "where A = '兌現:' and B = :名", {}},
        PlaceholderCase{"where A = ': 1' || :9 || :", "where A = ': 1' || :9 || :", {}},
        // an unterminated literal or comment runs to the end of the text
        PlaceholderCase{"where A = ':a", "where A = ':a", {}},
        PlaceholderCase{"select 1 /* :a", "select 1 /* :a", {}}));
