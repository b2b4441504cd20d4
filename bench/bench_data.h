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

// Creates the module's tables in the new database `params` names and fills
// them: `documents` stored documents with `linesPerDocument` lines each,
// twenty bank accounts plus the bench account, ten departments, and
// `openNotes` open notes of the bench account among notes of the others.
void generateDatabase(const sql::ConnectionParams &params, int documents, int linesPerDocument,
                      int openNotes);

// The bytes of the stored headers' data as the suite counts it: the texts
// in Big5 and 8 bytes for each number.
qint64 headerDataBytes(const sql::ConnectionParams &params);

} // namespace redeem::bench
