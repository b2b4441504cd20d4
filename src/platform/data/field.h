#pragma once

#include <QList>
#include <QString>

namespace redeem::data {

// The kinds of value a field holds. Inside a record a value is a QVariant:
// null is an invalid QVariant, Text a QString, Float a double, Integer a qint64.
enum class FieldKind { Text, Float, Integer };

// One field of a record set: its column name, kind, width in bytes for text,
// the label shown for it, and whether it is calculated rather than stored.
struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Text;
    int size = 0;
    QString label;
    bool calculated = false;
    bool required = false;
    int displayWidth = 0;
    bool visible = true;
};

// A field as a statement or a saved file describes it: name, kind, width.
inline FieldDef fieldDef(const QString &name, FieldKind kind, int size = 0)
{
    FieldDef field;
    field.name = name;
    field.kind = kind;
    field.size = size;
    return field;
}

// Position of the first field named `name`, ignoring letter case as column
// names do; -1 when there is none.
inline int indexOfField(const QList<FieldDef> &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace redeem::data
