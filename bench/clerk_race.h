#pragma once
// Clerks in separate processes saving documents of one date at once on a
// Firebird server, each through the real save path.

#include "platform/sql/connection_params.h"

#include <QString>

namespace redeem::bench {

struct RaceResult {
    int distinctNumbers = 0;
    int errors = 0;
    double seconds = 0;
};

// Starts `clerks` copies of `program` (this benchmark program) as clerks;
// once every one has connected they save `documents` documents each on one
// date, and the result counts what they got.
RaceResult runClerkRace(const QString &program, const sql::ConnectionParams &params, int clerks,
                        int documents);

// One clerk's process: connects, says "ready", waits for a line on standard
// input, saves `documents` documents of the race's date, printing each
// number, and prints "error: ..." for each failure. Returns the exit code.
int runClerk(const sql::ConnectionParams &params, int documents);

} // namespace redeem::bench
