#pragma once

#include "platform/data/field.h"

namespace redeem::test {

// A field as a statement would describe it.
inline data::FieldDef field(const QString &name, data::FieldKind kind, int size = 0)
{
    data::FieldDef def;
    def.name = name;
    def.kind = kind;
    def.size = size;
    return def;
}

} // namespace redeem::test
