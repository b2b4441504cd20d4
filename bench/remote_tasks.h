#pragma once
// The window's tasks far from the server: through a relay that delays each
// way and counts the client's requests, in front of a Firebird server.

#include "bench_table.h"
#include "platform/sql/connection_params.h"

#include <QList>

namespace redeem::bench {

// `server` names a database on a server that the benchmark makes and drops.

// The save alone, for lines ticked among the candidates: requests and
// seconds of each, no delay on the line. For seeing how a save's requests
// grow with its lines.
void printSaveRequests(const sql::ConnectionParams &server, const QList<int> &tickedLines);

// Every task at each delay, ours beside a floor that runs the same steps one
// statement at a time through the same relay; rows with goals.
QList<Row> remoteBenchmarks(const sql::ConnectionParams &server);

} // namespace redeem::bench
