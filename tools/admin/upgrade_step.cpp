/*
 * Turns an upgrade statement and its bound values into text for reading. Named parameters become
 * placeholders through toPositional, and the values follow in a comment in the order of the names
 * it returns, each written by sqlLiteral. A statement without parameters gets no value comment,
 * and one without a note stays on one line.
 */
#include "admin/upgrade_step.h"

#include "platform/data/field_value.h"
#include "platform/sql/positional_sql.h"

#include <QStringList>

namespace redeem::admin {

QString sqlLiteral(const QVariant &value)
{
    // Bytes are bound as they are: a row's key, which no text shows.
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(value.toByteArray().toHex().toUpper()));
    switch (data::sourceOf(value)) {
    case data::Source::Null:
        return QStringLiteral("NULL");
    case data::Source::Integer:
    case data::Source::Float:
        return data::displayText(value);
    case data::Source::Text:
        break;
    }
    QString text = data::heldText(value);
    // A quote inside the text is doubled, so O'Neil becomes 'O''Neil' and the literal doesn't end
    // early.
    text.replace(u'\'', QStringLiteral("''"));
    return u'\'' + text + u'\'';
}

QString printed(const UpgradeStep &step)
{
    const sql::PositionalSql positional = sql::toPositional(step.sql);
    QString line = positional.text + u';';
    if (!positional.names.isEmpty()) {
        QStringList values;
        for (const QString &name : positional.names)
            values << sqlLiteral(step.params.value(step.params.indexOf(name)));
        line += QStringLiteral("  -- ? = ") + values.join(QStringLiteral(", "));
    }
    if (!step.note.isEmpty())
        line += QStringLiteral("\n  -- ") + step.note;
    return line;
}

} // namespace redeem::admin
