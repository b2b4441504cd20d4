/*
 * Expands a date picture from left to right, with a separator that can be read from a locale's
 * short date format; the two functions share no state.
 */
#include "dialogs/regional_date.h"

#include <algorithm>
#include <iterator>

namespace redeem::dialogs {

QChar regionalDateSeparator(const QLocale &locale)
{
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        // Qt quotes literal text in a date format, so the quote mark itself must not be taken for
        // the separator.
        if (!c.isLetterOrNumber() && !c.isSpace() && c != u'\'')
            return c;
    }
    return u'/';
}

QString formatDateText(QDate date, const QString &picture, QChar separator)
{
    const struct {
        QLatin1String token;
        QString value;
    } parts[] = {{QLatin1String("YYYY"), QStringLiteral("%1").arg(date.year(), 4, 10, QChar(u'0'))},
                 {QLatin1String("MM"), QStringLiteral("%1").arg(date.month(), 2, 10, QChar(u'0'))},
                 {QLatin1String("DD"), QStringLiteral("%1").arg(date.day(), 2, 10, QChar(u'0'))},
                 {QLatin1String("/"), QString(separator)}};
    QString text;
    for (qsizetype at = 0; at < picture.size();) {
        // With "." as separator, 5 March 2024 through "YYYY/MM/DD" becomes "2024.03.05"; tokens
        // match by case, so "yyyy" is copied unchanged.
        const auto part = std::find_if(std::begin(parts), std::end(parts), [&](const auto &p) {
            return QStringView(picture).mid(at).startsWith(p.token);
        });
        if (part == std::end(parts)) {
            text += picture.at(at++);
        } else {
            text += part->value;
            at += part->token.size();
        }
    }
    return text;
}

} // namespace redeem::dialogs
