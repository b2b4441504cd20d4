/*
 * Reads the text in one pass from left to right: blanks, sign, base, then digits until the first
 * character that is no digit in that base. The sign is applied only at the end, to a magnitude
 * kept in 64 bits.
 */
#include "platform/settings/profile_integer.h"

#include "platform/settings/blank_text.h"

#include <limits>

namespace redeem::settings {
namespace {

// Only ASCII digits count: full-width digits are text, not numbers.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    // A digit too large for the base gives -1 too, so the "a" of "12a" ends a decimal number.
    return value < base ? value : -1;
}

} // namespace

std::optional<int> parseProfileInteger(QStringView text)
{
    text = trimmedBlanks(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    // The prefix counts only with a hexadecimal digit after it: "0x1F" is 31, while "0x" and "0xg"
    // stay decimal and give 0.
    if (i + 2 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
        digitValue(text[i + 2], 16) >= 0) {
        base = 16;
        i += 2;
    }
    // One above the largest int, so that "-2147483648" gets through the loop; "2147483648" does
    // too and is refused once the sign is known. Stopping past this limit also keeps a long row of
    // digits from overflowing the 64 bits.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 magnitude = 0;
    int digits = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            break;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    const qint64 value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

} // namespace redeem::settings
