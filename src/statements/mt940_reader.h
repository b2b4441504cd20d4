#pragma once

#include "statements/read_progress.h"
#include "statements/statement_entry.h"

#include <QByteArray>
#include <QString>

namespace redeem::statements {

// A SWIFT MT940 file, every statement in it (each from its :20: on, of the
// account of its :25:), read line by line: each :61: line is an entry, with
// its :86: remarks. AqBanking's importer folds the reversal marks RD and RC
// into the amount's sign and knows no lines, so the fields are read here.
// A file with no statement raises a StatementError naming `path` and the
// line; a :61: line that cannot be read is kept as unreadable with its line
// and what is wrong with it.
Statement readMt940(QByteArray bytes, const QString &path, const ReadProgress &progress = {});

} // namespace redeem::statements
