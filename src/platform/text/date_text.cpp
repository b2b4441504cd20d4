/*
 * Writes and reads dates around one regional separator, which is worked out from the locale's
 * short date format and remembered per thread. formatDate takes the separator of the locale it is
 * given, while readDate uses the default locale's, so a text written for another locale may not
 * read back.
 */
#include "platform/text/date_text.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace redeem::text {

QChar dateSeparator(const QLocale &locale)
{
    // The system is asked for the short date format at every request, and a
    // save reads and writes thousands of dates in one locale: the last
    // answer is kept for as long as the same locale asks.
    thread_local std::optional<std::pair<QLocale, QChar>> last;
    if (last && last->first == locale)
        return last->second;
    QChar separator = u'/';
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetterOrNumber() && !c.isSpace() && c != u'\'') {
            separator = c;
            break;
        }
    }
    last.emplace(locale, separator);
    return separator;
}

QString formatDate(const QDate &date, const QString &format, const QLocale &locale)
{
    // Tokens match by case, and none begins another, so their order here does not matter. With
    // de_DE, 7 May 2024 in "YYYY/MM/DD" gives "2024.05.07".
    const struct {
        QLatin1String token;
        QString value;
    } parts[] = {{QLatin1String("YYYY"), QStringLiteral("%1").arg(date.year(), 4, 10, QChar(u'0'))},
                 {QLatin1String("MM"), QStringLiteral("%1").arg(date.month(), 2, 10, QChar(u'0'))},
                 {QLatin1String("DD"), QStringLiteral("%1").arg(date.day(), 2, 10, QChar(u'0'))},
                 {QLatin1String("/"), QString(dateSeparator(locale))}};
    QString text;
    for (qsizetype at = 0; at < format.size();) {
        const auto part = std::find_if(std::begin(parts), std::end(parts), [&](const auto &p) {
            return QStringView(format).mid(at).startsWith(p.token);
        });
        if (part == std::end(parts)) {
            text += format.at(at++);
        } else {
            text += part->value;
            at += part->token.size();
        }
    }
    return text;
}

std::optional<QDate> readDate(const QString &text)
{
    const QStringList parts = text.split(dateSeparator());
    // Empty parts are kept by the split, so "2024/05/07/" makes four and is refused, as is a text
    // with a different separator, which stays in one part.
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QString part = parts[i].trimmed();
        bool ok = !part.isEmpty();
        // Only the digits 0 to 9 pass, which shuts out the signs that toInt would accept; toInt
        // itself then clears ok for a number too large for an int.
        for (const QChar c : part)
            ok = ok && c >= u'0' && c <= u'9';
        numbers[i] = ok ? part.toInt(&ok) : 0;
        if (!ok)
            return std::nullopt;
    }
    // The year is taken as written: "24/5/7" is the year 24, not 2024.
    const QDate date(numbers[0], numbers[1], numbers[2]);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace redeem::text
