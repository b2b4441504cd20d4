#include "dialogs/search_statement.h"

#include "platform/error.h"
#include "platform/text/big5.h"

#include <QRegularExpression>
#include <algorithm>

namespace redeem::dialogs {
namespace {

bool plainName(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return identifier.match(name).hasMatch();
}

bool isFieldOf(const QString &column, const QList<data::FieldDef> &fields)
{
    return std::any_of(fields.cbegin(), fields.cend(),
                       [&column](const data::FieldDef &field) { return field.name == column; });
}

QString pattern(MatchMode mode, const QString &text)
{
    switch (mode) {
    case MatchMode::Whole:
        return text;
    case MatchMode::Prefix:
        return text + u'%';
    case MatchMode::Anywhere:
        break;
    }
    return u'%' + text + u'%';
}

} // namespace

data::ProviderCommand searchCommand(const QString &tableName, const QString &column,
                                    const QList<data::FieldDef> &fields, MatchMode mode, const QString &text,
                                    const QString &extraClause)
{
    if (!plainName(tableName))
        throw Error(QStringLiteral("「%1」不是可查詢的資料表。").arg(tableName));
    if (!plainName(column) || !isFieldOf(column, fields))
        throw Error(QStringLiteral("「%1」不是可查詢的欄位。").arg(column));
    const QString value = pattern(mode, text);
    // Firebird gives a bare LIKE value the column's width and refuses a
    // longer one, so a text as wide as the column could not be searched
    // "anywhere"; the value's own width, in the bytes it travels as, fits.
    const qsizetype width = std::max<qsizetype>(big5::encode(value, QStringLiteral("搜尋內容")).size(), 1);
    QString statement = QStringLiteral("select * from %1 where %2 like cast(:%3 as varchar(%4))")
                            .arg(tableName, column, QLatin1String(patternParameter), QString::number(width));
    if (!extraClause.isEmpty())
        statement += u' ' + extraClause;
    return {statement, {{QString::fromLatin1(patternParameter), value}}, {}};
}

} // namespace redeem::dialogs
