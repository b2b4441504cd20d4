/*
 * Rewrites a statement in one pass from left to right. Quoted runs and comments are copied whole,
 * a colon followed by the start of a name becomes "?" while the name joins the list, and anything
 * else is copied a character at a time. The scanning helpers return the position just past what
 * they covered, where the loop resumes.
 */
#include "platform/sql/positional_sql.h"

namespace redeem::sql {
namespace {

// A digit does not qualify, so the colon in an unquoted 12:30 stays text.
bool startsName(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool continuesName(QChar c)
{
    return startsName(c) || (c >= u'0' && c <= u'9') || c == u'$';
}

// Position just after the literal or quoted name that opens at `start`; a
// doubled quote inside stands for itself.
qsizetype endOfQuoted(const QString &sql, qsizetype start)
{
    const QChar quote = sql.at(start);
    qsizetype i = start + 1;
    while (i < sql.size()) {
        if (sql.at(i) == quote) {
            if (i + 1 < sql.size() && sql.at(i + 1) == quote)
                i += 2;
            else
                return i + 1;
        } else {
            ++i;
        }
    }
    // A quote left open runs to the end of the text.
    return i;
}

// Reads the character after `start` unchecked, so call it only where opensComment() returned true.
qsizetype endOfComment(const QString &sql, qsizetype start)
{
    if (sql.at(start + 1) == u'-') {
        const qsizetype lineEnd = sql.indexOf(u'\n', start);
        return lineEnd < 0 ? sql.size() : lineEnd + 1;
    }
    const qsizetype close = sql.indexOf(QStringLiteral("*/"), start + 2);
    return close < 0 ? sql.size() : close + 2;
}

bool opensComment(const QString &sql, qsizetype i)
{
    if (i + 1 >= sql.size())
        return false;
    const QChar c = sql.at(i), next = sql.at(i + 1);
    return (c == u'-' && next == u'-') || (c == u'/' && next == u'*');
}

} // namespace

PositionalSql toPositional(const QString &sql)
{
    PositionalSql result;
    result.text.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        qsizetype end = i + 1;
        if (c == u'\'' || c == u'"') {
            end = endOfQuoted(sql, i);
        } else if (opensComment(sql, i)) {
            end = endOfComment(sql, i);
        } else if (c == u':' && i + 1 < sql.size() && startsName(sql.at(i + 1))) {
            end = i + 2;
            while (end < sql.size() && continuesName(sql.at(end)))
                ++end;
            // In "a = :id" the colon is at 4 and `end` stops at 7, so mid(5, 2) gives "id".
            result.names.append(sql.mid(i + 1, end - i - 1));
            result.text.append(u'?');
            i = end;
            continue;
        }
        result.text.append(QStringView(sql).mid(i, end - i));
        i = end;
    }
    return result;
}

} // namespace redeem::sql
