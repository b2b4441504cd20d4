/*
 * Builds the text shown for a failure, one line for each part that is known, message first.
 */
#include "platform/diagnosis.h"

#include <QStringList>

namespace redeem {

QString Diagnosis::details() const
{
    QStringList lines{text};
    if (!codes.isEmpty()) {
        QStringList numbers;
        for (const qint64 code : codes)
            numbers << QString::number(code);
        lines << QStringLiteral("Firebird error codes: %1").arg(numbers.join(QStringLiteral(", ")));
    }
    if (!sqlState.isEmpty())
        lines << QStringLiteral("SQLSTATE: %1").arg(sqlState);
    // Zero means no SQLCODE was given, so it gets no line.
    if (sqlCode != 0)
        lines << QStringLiteral("SQLCODE: %1").arg(sqlCode);
    return lines.join(u'\n');
}

} // namespace redeem
