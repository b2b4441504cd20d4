/*
 * Cuts a script into statements at lines that end in ";" and executes them in order on the
 * connection. A failing statement ends the run, and those before it have already been executed.
 */
#include "platform/sql/script.h"

#include "platform/sql/connection.h"

#include <QStringList>

namespace redeem::sql {
namespace {

bool onlyComments(const QStringList &lines)
{
    for (const QString &line : lines) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && !text.startsWith(QStringLiteral("--")))
            return false;
    }
    return true;
}

} // namespace

void runScript(Connection &connection, const QString &script)
{
    QStringList statement;
    for (const QString &line : script.split(u'\n')) {
        // "a; b" does not close, because text follows its last ";", while "a; " closes and
        // contributes "a".
        const qsizetype end = line.trimmed().isEmpty() ? -1 : line.lastIndexOf(u';');
        const bool closes = end >= 0 && QStringView(line).mid(end + 1).trimmed().isEmpty();
        statement.append(closes ? line.left(end) : line);
        if (!closes)
            continue;
        if (!onlyComments(statement))
            connection.execute(statement.join(u'\n'));
        statement.clear();
    }
    // The last statement may lack its ";".
    if (!onlyComments(statement))
        connection.execute(statement.join(u'\n'));
}

} // namespace redeem::sql
