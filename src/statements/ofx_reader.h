#pragma once

#include "statements/read_progress.h"
#include "statements/statement_entry.h"

#include <QByteArray>
#include <QString>

namespace redeem::statements {

// An OFX file (the SGML of version 1 or the XML of version 2), every
// statement in it (each STMTRS or CCSTMTRS, of the account of its ACCTID).
// AqBanking's importer keeps REFNUM and CHECKNUM in one field and takes
// DTUSER for the booking date, so the fields are read here: CHECKNUM is the
// cheque's number (REFNUM never stands in for it), DTPOSTED the booking
// date, and an entry of TRNTYPE CHECK without one may name its number in
// NAME or MEMO. A file that is no OFX raises a StatementError naming `path`;
// an entry that cannot be read is kept as unreadable with its line.
Statement readOfx(QByteArray bytes, const QString &path, const ReadProgress &progress = {});

} // namespace redeem::statements
