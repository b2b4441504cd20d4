#pragma once

#include "platform/data/field.h"

namespace redeem::admin {

// A field of a saved record set: only name, kind and width are stored there.
inline data::FieldDef savedField(const QString &name, data::FieldKind kind, int size = 0)
{
    data::FieldDef field;
    field.name = name;
    field.kind = kind;
    field.size = size;
    return field;
}

} // namespace redeem::admin
