/*
 * Converts amounts between statement text and whole cents: readCents() strips the sign, then reads
 * digit by digit in integers, so no binary rounding enters, and centsText() writes cents back with
 * two decimals.
 */
#include "statements/amount_text.h"

#include <limits>

namespace redeem::statements {

std::optional<Cents> readCents(const QString &text, QChar decimal, QChar thousands)
{
    QString digits = text.trimmed();
    bool negative = false;
    if (digits.startsWith(u'(') && digits.endsWith(u')')) {
        negative = true;
        digits = digits.mid(1, digits.size() - 2).trimmed();
    }
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
        // A minus inside parentheses does not cancel them: "(-5.00)" reads as -500.
        negative = negative || digits.front() == u'-';
        digits.remove(0, 1);
    } else if (digits.endsWith(u'-')) {
        negative = true;
        digits.chop(1);
    }
    Cents whole = 0;
    int fraction = 0;
    int fractionDigits = -1; // -1: before the decimal mark
    bool any = false;
    for (const QChar character : digits) {
        if (character == decimal && fractionDigits < 0) {
            fractionDigits = 0;
        } else if (character.isDigit() && character.unicode() < 128) {
            const int digit = character.unicode() - '0';
            any = true;
            if (fractionDigits < 0) {
                // Tested before multiplying, and against the limit divided by 100, because whole
                // is turned into cents further down.
                if (whole > (std::numeric_limits<Cents>::max() / 100 - digit) / 10)
                    return std::nullopt;
                whole = whole * 10 + digit;
            } else if (fractionDigits < 2) {
                fraction = fraction * 10 + digit;
                ++fractionDigits;
            } else if (digit != 0) {
                // Extra zeros pass: "1.500" reads as 150, while "1.505" is refused.
                return std::nullopt; // a fraction of a cent
            }
        } else if (fractionDigits < 0 &&
                   (character == u' ' || (!thousands.isNull() && character == thousands))) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    if (!any)
        return std::nullopt;
    // A single decimal means tens of cents: "12.5" gives 1250.
    if (fractionDigits == 1)
        fraction *= 10;
    const Cents cents = whole * 100 + fraction;
    return negative ? -cents : cents;
}

QString centsText(Cents amount)
{
    // The sign is written separately, since -5 / 100 is 0 and would lose it; -5 becomes "-0.05".
    const Cents magnitude = amount < 0 ? -amount : amount;
    return QStringLiteral("%1%2.%3")
        .arg(amount < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(int(magnitude % 100), 2, 10, QLatin1Char('0'));
}

} // namespace redeem::statements
