#pragma once

#include <QString>
#include <QStringList>

namespace redeem::sql {

// A statement text whose named placeholders (":name") are replaced by
// Firebird's positional "?", with the name that belongs to each position.
struct PositionalSql {
    QString text;
    // One entry per "?", in order; a name used twice appears twice.
    QStringList names;
};

// Finds the placeholders outside string literals, quoted names and
// comments, where a colon is only text.
PositionalSql toPositional(const QString &sql);

} // namespace redeem::sql
