/*
 * Turns a record table into JSON text and back, checking as strictly on the way out as on the way
 * in. Reading parses the field list first, because each row's values are then checked against the
 * kind of the field at the same position. Writing goes the same way, fields before rows, and
 * refuses names, row lengths and values that reading would reject. The first fault ends the work
 * with an Error naming the place, so no partly filled table or text is returned. Field and row
 * numbers in the messages count from 1.
 */
#include "platform/data/saved_record_set_format.h"

#include "platform/data/field_value.h"
#include "platform/error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <optional>

namespace redeem::data {
namespace {

// Being noreturn, it lets the value converters below end in a call to it without returning
// anything.
[[noreturn]] void fail(const QString &where, const QString &what)
{
    throw Error(QStringLiteral("%1: %2").arg(where, what));
}

// These words are both written to the file and compared on reading, so changing one makes files
// saved earlier unreadable.
QString typeName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text:
        return QStringLiteral("text");
    case FieldKind::Integer:
        return QStringLiteral("integer");
    case FieldKind::Float:
        return QStringLiteral("float");
    }
    return {};
}

QString expectedValue(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text:
        return QStringLiteral("text");
    case FieldKind::Integer:
        return QStringLiteral("an integer");
    case FieldKind::Float:
        return QStringLiteral("a number");
    }
    return {};
}

// JSON numbers are doubles to the reader; a whole number that fits a 64-bit
// integer converts the same way whatever fallback is offered.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    // A number that is not whole gives back the fallback: 2.5 yields 0 and then 1, which differ,
    // so it is refused, while 7 yields 7 both times. The type check comes first because a text
    // would give back the fallbacks too.
    if (!value.isDouble() || value.toInteger(0) != value.toInteger(1))
        return std::nullopt;
    return value.toInteger();
}

FieldDef fieldFromJson(const QJsonValue &json, int position, const QString &where)
{
    const QJsonObject object = json.toObject();
    const QString name = object.value(QLatin1String("name")).toString();
    // A value that is no object converts to an empty one, so it ends here as a field without a
    // name.
    if (!json.isObject() || name.isEmpty())
        fail(where, QStringLiteral("field %1 has no name").arg(position));
    FieldDef field;
    field.name = name;
    const QString type = object.value(QLatin1String("type")).toString();
    if (type == typeName(FieldKind::Text))
        field.kind = FieldKind::Text;
    else if (type == typeName(FieldKind::Integer))
        field.kind = FieldKind::Integer;
    else if (type == typeName(FieldKind::Float))
        field.kind = FieldKind::Float;
    else
        fail(where, QStringLiteral("the field \"%1\" has the unknown type \"%2\" (text, integer or float)")
                        .arg(name, type));
    // The size may be left out, and the field then keeps the default of FieldDef. When present it
    // must fit an int, or the narrowing below would change it.
    if (object.contains(QLatin1String("size"))) {
        const std::optional<qint64> size = wholeNumber(object.value(QLatin1String("size")));
        if (!size || *size < 0 || *size > std::numeric_limits<int>::max())
            fail(where,
                 QStringLiteral("the size of the field \"%1\" is not a whole number of bytes").arg(name));
        field.size = int(*size);
    }
    return field;
}

// Null is accepted for every kind and becomes an invalid QVariant, the same form valueToJson()
// writes as null. Kinds are not converted into each other: the text "5" is refused in an integer
// field. A whole number such as 3 is fine in a float field, but 2.5 in an integer field is not.
QVariant valueFromJson(const QJsonValue &json, const FieldDef &field, qsizetype row, const QString &where)
{
    if (json.isNull())
        return {};
    if (field.kind == FieldKind::Text && json.isString())
        return json.toString();
    if (field.kind == FieldKind::Float && json.isDouble())
        return json.toDouble();
    if (field.kind == FieldKind::Integer)
        if (const std::optional<qint64> number = wholeNumber(json))
            return *number;
    fail(where, QStringLiteral("row %1, field \"%2\": the value is not %3")
                    .arg(QString::number(row + 1), field.name, expectedValue(field.kind)));
}

QJsonValue valueToJson(const QVariant &value, const FieldDef &field, qsizetype row, const QString &where)
{
    if (!value.isValid())
        return QJsonValue::Null;
    // The exact type is asked for, since many other variants would convert to text without
    // complaint and come back as a different type.
    if (field.kind == FieldKind::Text && value.typeId() == QMetaType::QString)
        return value.toString();
    const Source source = sourceOf(value);
    // An integer is also accepted in a float field below, but a float never in an integer field,
    // not even 2.0.
    if (field.kind == FieldKind::Integer && source == Source::Integer)
        return value.toLongLong();
    // JSON has no infinity or NaN; they would come back as null.
    if (field.kind == FieldKind::Float && (source == Source::Float || source == Source::Integer) &&
        std::isfinite(value.toDouble()))
        return value.toDouble();
    fail(where, QStringLiteral("row %1, field \"%2\": the value cannot be saved as %3")
                    .arg(QString::number(row + 1), field.name, typeName(field.kind)));
}

} // namespace

RecordTable recordTableFromJson(const QByteArray &json, const QString &where)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        fail(where, QStringLiteral("the file is not a saved record set (%1)").arg(error.errorString()));
    // Gives an empty object when the root is a list, so the check that follows can look for both
    // members without harm.
    const QJsonObject root = document.object();
    if (!document.isObject() || !root.value(QLatin1String("fields")).isArray() ||
        !root.value(QLatin1String("rows")).isArray())
        fail(where, QStringLiteral("a saved record set is an object with the lists \"fields\" and \"rows\""));

    RecordTable table;
    const QJsonArray fields = root.value(QLatin1String("fields")).toArray();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const FieldDef field = fieldFromJson(fields[i], int(i + 1), where);
        // Field names are looked up ignoring letter case, so "a" and "A" clash.
        if (table.indexOf(field.name) >= 0)
            fail(where, QStringLiteral("the field \"%1\" appears twice").arg(field.name));
        table.fields.append(field);
    }
    const QJsonArray rows = root.value(QLatin1String("rows")).toArray();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray values = rows[r].toArray();
        // The length alone would not do: a value that is no list converts to an empty one, which
        // would match a table without fields.
        if (!rows[r].isArray() || values.size() != table.fields.size())
            fail(where, QStringLiteral("row %1 does not hold one value for each of the %2 fields")
                            .arg(r + 1)
                            .arg(table.fields.size()));
        QList<QVariant> row;
        for (qsizetype f = 0; f < values.size(); ++f)
            row.append(valueFromJson(values[f], table.fields[f], r, where));
        table.rows.append(row);
    }
    return table;
}

QByteArray recordTableToJson(const RecordTable &table, const QString &where)
{
    // One field and one row per line, so that the file stays readable.
    QByteArray json = "{\n  \"fields\": [";
    for (qsizetype f = 0; f < table.fields.size(); ++f) {
        const FieldDef &field = table.fields[f];
        // Of two fields named "A" and "a", the lookup finds the same position for both, so it
        // differs from f for one of them. Such a file could not be read back.
        if (field.name.isEmpty() || table.indexOf(field.name) != f)
            fail(where, QStringLiteral("field %1 has no name or a name used twice").arg(f + 1));
        QJsonObject object{{QLatin1String("name"), field.name},
                           {QLatin1String("type"), typeName(field.kind)}};
        // A size of 0 is left out of the file.
        if (field.size > 0)
            object.insert(QLatin1String("size"), field.size);
        json += (f == 0 ? "\n    " : ",\n    ") + QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    // An empty list is closed on the line that opened it; otherwise the bracket goes on its own
    // line after the last entry.
    json += table.fields.isEmpty() ? "],\n  \"rows\": [" : "\n  ],\n  \"rows\": [";
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const QList<QVariant> &row = table.rows[r];
        if (row.size() != table.fields.size())
            fail(where, QStringLiteral("row %1 does not hold one value for each of the %2 fields")
                            .arg(r + 1)
                            .arg(table.fields.size()));
        QJsonArray values;
        for (qsizetype f = 0; f < row.size(); ++f)
            values.append(valueToJson(row[f], table.fields[f], r, where));
        // The comma goes before each entry but the first, so none is left hanging after the last,
        // which JSON forbids.
        json += (r == 0 ? "\n    " : ",\n    ") + QJsonDocument(values).toJson(QJsonDocument::Compact);
    }
    json += table.rows.isEmpty() ? "]\n}\n" : "\n  ]\n}\n";
    return json;
}

} // namespace redeem::data
