#pragma once

#include "platform/sql/params.h"

#include <QString>
#include <QVariant>

namespace redeem::admin {

// A statement of the upgrade with the values bound to it.
struct UpgradeStep {
    QString sql;
    sql::Params params;
    // The row the statement deletes, every column with its value, so that
    // the administrator sees what goes; empty for other statements.
    QString deletedRow;
};

// A value as SQL writes it: 'text', 12, NULL, and bytes as x'8000000001000000'.
QString sqlLiteral(const QVariant &value);

// The statement as the engine receives it with its values in the order of
// its placeholders, and on a line of its own the row it deletes.
QString printed(const UpgradeStep &step);

} // namespace redeem::admin
