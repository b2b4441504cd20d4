#pragma once

#include "document_tasks.h"

namespace redeem::bench {

// Seconds of ticking a document's candidates from a bank statement, beside
// the seconds of reading the statement file alone.
struct StatementTiming {
    double ticking = 0; // reading the file, matching every entry, ticking the lines
    double reading = 0; // reading the file alone
    int entries = 0;    // the statement's entries, one per candidate
};

// Begins a document on the cashing date in `desk` (its record sets open),
// chooses the bench account so that its open notes become the candidates,
// writes a camt.053 statement paying every candidate, and measures the
// median of `runs` runs of each, every tick cleared before a ticking run.
StatementTiming measureStatementTicking(DocumentDesk &desk, int runs);

} // namespace redeem::bench
