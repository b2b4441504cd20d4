#pragma once
// A database shaped as the suite makes its own: the tables the module
// needs, from their definitions alone (no keys, no indexes), each with a
// column the module does not know, the notes' texts wider than the
// document's, and NULLs where the suite allows them.

#include "platform/sql/connection_params.h"

#include <QString>

namespace redeem::testsupport {

// How much wider the suite's notes hold their texts than the document's
// lines, in bytes.
inline constexpr int suiteNoteExtraWidth = 20;

// Creates the suite's tables in an empty database.
void createSuiteTables(const sql::ConnectionParams &params);

// A few rows with every column named: departments D01 and D02; account A001
// with a balance of 1,000,000 and the open cheques 501 to 503 (501 with no
// payee name), and account A009 with one open cheque whose payee name is
// wider than a document line holds. Cheques are expected by 2026/11/20.
void fillSuiteSample(const sql::ConnectionParams &params);

} // namespace redeem::testsupport
