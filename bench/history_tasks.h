#pragma once
// Opening the window on a long history: the first document beside the
// engine and through a delaying relay in front of a Firebird server, the
// requests that takes, the numbers coming in behind it with and without
// wire compression, and the memory the headers hold.

#include "bench_table.h"

#include "platform/sql/connection_params.h"

#include <QList>
#include <QString>

#include <optional>

namespace redeem::bench {

// Where the bench's private server keeps its databases; none without one.
struct BenchServer {
    QString host;
    int port = 0;
    QString directory;
    QString password;
    // The database file `fileName` of its directory, through `port` (the
    // server's own or a relay's).
    sql::ConnectionParams params(const QString &fileName, int throughPort) const;
};
std::optional<BenchServer> benchServer();

// The rows of one size: `big` and `small` (three documents) are embedded
// databases made by the bench; `data` the bytes of the stored headers.
QList<Row> historyRows(const QString &scaleName, const QString &big, const QString &small, qint64 documents,
                       int runs);

// Opens the headers on `database` once Firebird's cache is full, takes
// every number and goes to the last document; prints how much the peak
// resident bytes grew meanwhile.
int historyMemoryChild(const QString &database);

// The memory row: the growth `historyMemoryChild` finds on the big
// database less that on the small one (what opening costs whatever the
// history), against the data it fetched.
Row historyMemoryRow(const QString &program, const QString &big, const QString &small, qint64 documents);

} // namespace redeem::bench
