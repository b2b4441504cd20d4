#include "admin/display_width.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

struct WidthCase {
    const char *utf8;
    int cells;
};

TEST(DisplayWidth, ChineseAndFullWidthTakeTwoCells)
{
    const WidthCase cases[] = {
        {"", 0},           {"FormRedeem", 10}, {"應付票據", 8},
        {"會計部A1", 8},   {"ＡＢ", 4}, // full-width forms
        {"，。", 4},                    // CJK punctuation
        {"€╔", 2},                      // Big5 symbols that terminals draw narrow
        {"e\u0301", 1},                 // a combining accent adds nothing
        {"\U00020000", 2},              // beyond the basic plane
    };
    for (const WidthCase &c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(redeem::admin::displayWidth(QString::fromUtf8(c.utf8)), c.cells);
    }
}

} // namespace
