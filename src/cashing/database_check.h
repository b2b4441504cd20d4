#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace redeem::sql {
class Connection;
class Transaction;
} // namespace redeem::sql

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
        CounterBehind,
    };
    Kind kind;
    QString table;
    // The column, or for the counter's findings the date.
    QString column;
    // What the database has ("VARCHAR(30)", "3 rows", "LAST_ID 1"); empty
    // when missing.
    QString found;
    // What the module needs ("VARCHAR(50)", "IX_REDEEM_SUB_CHK", "LAST_ID 5").
    QString needed;
    // One line for a person, naming the table and column.
    QString text;

    // Whether `redeem-admin upgrade-database` mends it: the objects the
    // module owns and the counter rows of one date.
    bool upgradeMends() const;
    // The finding's kind as scripts read it: "missing-table", "narrower", ...
    QString kindName() const;
};

// A date whose counter would hand out a number already stored: its LAST_ID
// (the sequence the next document of the date receives) is not above the
// highest sequence that REDEEM_MASTER holds for the date.
struct CounterBehind {
    QString date;
    // The counter's LAST_ID, the highest of the date's rows when it has
    // several; null when it holds none, which numbering reads as 0.
    QVariant lastId;
    qint64 highestStored = 0;
};

// Everything the module needs of the database it is connected to: its
// tables and columns with their kinds and widths, its index and unique key,
// one counter row per date and every counter ahead of the numbers stored for
// its date. Empty when the database serves the module.
QList<DatabaseFinding> checkDatabase(sql::Connection &connection);

// The dates whose counter is behind, in order of date, read in one statement
// over the whole counter table and REDEEM_MASTER. A date with documents and no
// counter row is not among them: numbering makes its row past them.
QList<CounterBehind> countersBehind(sql::Transaction &transaction);

// Only the tables and columns that are not there at all: what keeps the
// window from working. One statement on the system tables.
QList<DatabaseFinding> missingTablesAndColumns(sql::Connection &connection);

// How many bytes each text column of `table`, one of the module's, holds as
// the database declares it.
QHash<QString, int> textColumnBytes(sql::Connection &connection, const QString &table);

// The administrator's command that lists every finding.
inline constexpr char checkCommand[] = "redeem-admin check-database";
// The administrator's command that adds what the module owns, merges a
// date's counter rows and raises the counters that are behind.
inline constexpr char upgradeCommand[] = "redeem-admin upgrade-database";

} // namespace redeem::cashing
