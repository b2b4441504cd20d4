#pragma once
// Deterministic data for the benchmarks: the same rows on every run, made by
// the database itself from a table of digits, so that 100,000 documents take
// seconds rather than minutes.

#include "platform/sql/connection_params.h"

#include <QString>

namespace redeem::bench {

// The account whose open notes the selection benchmarks pick.
inline const QString benchAccount = QStringLiteral("BENCH");
// A cashing date after every stored document and every note's due date.
inline const QString cashingDate = QStringLiteral("2031/06/30");

// What a benchmark database holds.
struct BenchData {
    int documents = 0;         // stored documents, saved in no order of their numbers
    int linesPerDocument = 2;  // lines of each of them
    int lastDocumentLines = 0; // lines of one more document, numbered after all others
    int openNotes = 0;         // the bench account's open notes
};

// Creates the module's tables in the new database `params` names and fills
// them as `data` says, with twenty bank accounts plus the bench account, ten
// departments, and notes of other accounts among the bench account's.
void generateDatabase(const sql::ConnectionParams &params, const BenchData &data);

// The embedded database at `path`, as SYSDBA.
sql::ConnectionParams embedded(const QString &path);

// The bytes of the stored headers' data as the suite counts it: the texts
// in Big5 and 8 bytes for each number.
qint64 headerDataBytes(const sql::ConnectionParams &params);

} // namespace redeem::bench
