#pragma once
// The window's tasks far from the server: through a relay that delays each
// way and counts the client's requests, in front of a Firebird server.

#include "bench_data.h"
#include "bench_table.h"
#include "floor_tasks.h"
#include "platform/sql/connection_params.h"

#include <QList>

#include <functional>

namespace redeem::bench {

// What the floors need to know of a database made with `data`.
using FloorPlanner = std::function<FloorPlan(const sql::ConnectionParams &, const BenchData &)>;

// `server` names a database on a server, which the benchmarks make and drop.

// The save alone, for lines ticked among the candidates: the requests of
// each, no delay on the line. For seeing how a save's requests grow with
// its lines.
void printSaveRequests(const sql::ConnectionParams &server, const QList<int> &tickedLines);

// Every task at each delay, the requests and seconds of ours beside the
// floor, which does the same database work through Firebird's own
// interface through the same relay, a save one execute per line; rows with
// goals.
QList<Row> remoteBenchmarks(const sql::ConnectionParams &server, const FloorPlanner &planner);

} // namespace redeem::bench
