#include "admin/display_width.h"

#include <QChar>
#include <QList>

#include <array>
#include <utility>

namespace redeem::admin {
namespace {

// East Asian Wide and Fullwidth ranges. Characters of ambiguous width (box
// drawing, Greek, Cyrillic) are taken as narrow, as UTF-8 terminals draw them.
constexpr std::array<std::pair<char32_t, char32_t>, 14> wideRanges{{
    {0x1100, 0x115F},
    {0x2329, 0x232A},
    {0x2E80, 0x303E},
    {0x3041, 0x33FF},
    {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},
    {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F},
    {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},
    {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
}};

int cellsOf(char32_t code)
{
    const QChar::Category category = QChar::category(code);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing || code == 0x200B)
        return 0;
    for (const auto &[first, last] : wideRanges)
        if (code >= first && code <= last)
            return 2;
    return 1;
}

} // namespace

int displayWidth(QStringView text)
{
    int width = 0;
    for (const uint code : text.toUcs4())
        width += cellsOf(code);
    return width;
}

} // namespace redeem::admin
