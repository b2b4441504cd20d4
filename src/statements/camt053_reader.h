#pragma once

#include "statements/read_progress.h"
#include "statements/statement_entry.h"

#include <QIODevice>
#include <QString>

namespace redeem::statements {

// An ISO 20022 camt.053 file (any version of the message) read with Qt's
// XML stream reader: every statement in it, each entry with its status,
// reversal mark, bank transaction code and the details of each of its
// transactions. AqBanking's camt importer reads only version 001.04 and
// drops the cheque number (TxDtls/Refs/ChqNb). A file that is no camt.053
// raises a StatementError naming `path` and the line; an entry that cannot
// be read is kept as unreadable with its line.
Statement readCamt053(QIODevice &file, const QString &path, const ReadProgress &progress = {});

} // namespace redeem::statements
