#pragma once

#include "platform/data/field.h"
#include "platform/data/record_set.h"

#include <QList>
#include <QString>

namespace redeem::dialogs {

// How the search text meets a column's value: the whole value, its start,
// or anywhere in it; the positions of the dialog's match-mode choices.
enum class MatchMode { Whole = 0, Prefix = 1, Anywhere = 2 };

// The statement that selects every column of `tableName` whose `column`
// matches the search text under LIKE, followed by `extraClause`. The text
// goes in as a bound value, so quotes in it are plain characters, while "%"
// and "_" stay wildcards. The column must be one of `fields` and the table a
// plain name, since only those are written into the statement; anything else
// raises an Error and builds nothing.
data::ProviderCommand searchCommand(const QString &tableName, const QString &column,
                                    const QList<data::FieldDef> &fields, MatchMode mode, const QString &text,
                                    const QString &extraClause);

// The name of the bound value holding the pattern.
inline constexpr const char *patternParameter = "PATTERN";

} // namespace redeem::dialogs
