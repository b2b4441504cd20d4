#include "platform/text/date_text.h"

#include <QLocale>
#include <QStringList>

namespace redeem::text {

QChar dateSeparator()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && !c.isLetter() && !c.isSpace())
            return c;
    }
    return u'/';
}

QString formatDate(const QDate &date, const QString &format)
{
    QString text = format;
    text.replace(u'/', dateSeparator());
    text.replace(QStringLiteral("YYYY"), QStringLiteral("%1").arg(date.year(), 4, 10, QChar(u'0')));
    text.replace(QStringLiteral("MM"), QStringLiteral("%1").arg(date.month(), 2, 10, QChar(u'0')));
    text.replace(QStringLiteral("DD"), QStringLiteral("%1").arg(date.day(), 2, 10, QChar(u'0')));
    return text;
}

std::optional<QDate> readDate(const QString &text)
{
    const QStringList parts = text.split(dateSeparator());
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QString part = parts[i].trimmed();
        bool ok = !part.isEmpty();
        for (const QChar c : part)
            ok = ok && c >= u'0' && c <= u'9';
        numbers[i] = ok ? part.toInt(&ok) : 0;
        if (!ok)
            return std::nullopt;
    }
    const QDate date(numbers[0], numbers[1], numbers[2]);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace redeem::text
