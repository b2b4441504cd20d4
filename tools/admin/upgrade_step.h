#pragma once

#include "platform/sql/params.h"

#include <QString>
#include <QVariant>

namespace redeem::admin {

// A statement of the upgrade with the values bound to it.
struct UpgradeStep {
    QString sql;
    sql::Params params;
    // What the statement changes, for the administrator to see: the row a
    // delete removes with every column, the counter a raise moves; empty for
    // other statements.
    QString note;
};

// A value as SQL writes it: 'text', 12, NULL, and bytes as x'8000000001000000'.
QString sqlLiteral(const QVariant &value);

// The statement as the engine receives it with its values in the order of
// its placeholders, and on a line of its own what it changes.
QString printed(const UpgradeStep &step);

} // namespace redeem::admin
