#pragma once

#include <QList>
#include <QString>

namespace redeem::sql {
class Connection;
}

namespace redeem::cashing {

// One way a database falls short of what the module needs of it.
struct DatabaseFinding {
    enum class Kind {
        MissingTable,
        MissingColumn,
        OtherKind,
        Narrower,
        MissingIndex,
        MissingUniqueKey,
        SeveralCounterRows,
    };
    Kind kind;
    QString table;
    // The column, or for SeveralCounterRows the date.
    QString column;
    // What the database has ("VARCHAR(30)", "3 rows"); empty when missing.
    QString found;
    // What the module needs ("VARCHAR(50)", "IX_REDEEM_SUB_CHK").
    QString needed;
    // One line for a person, naming the table and column.
    QString text;

    // Whether `redeem-admin upgrade-database` mends it: the objects the
    // module owns and the counter rows of one date.
    bool upgradeMends() const;
    // The finding's kind as scripts read it: "missing-table", "narrower", ...
    QString kindName() const;
};

// Everything the module needs of the database it is connected to: its
// tables and columns with their kinds and widths, its index and unique key,
// and one counter row per date. Empty when the database serves the module.
QList<DatabaseFinding> checkDatabase(sql::Connection &connection);

// Only the tables and columns that are not there at all: what keeps the
// window from working. One statement on the system tables.
QList<DatabaseFinding> missingTablesAndColumns(sql::Connection &connection);

// The administrator's command that lists every finding.
inline constexpr char checkCommand[] = "redeem-admin check-database";
// The administrator's command that adds what the module owns and merges a
// date's counter rows.
inline constexpr char upgradeCommand[] = "redeem-admin upgrade-database";

} // namespace redeem::cashing
