#pragma once

#include <QString>

namespace redeem::demo {

// Bank statements of account A001 beside the demo database, for ticking
// from a statement, written the way banks write them: a camt.053 file of
// two daily statements with a reversal and a cheque number with leading
// zeros, an MT940 file naming numbers in its :86: remarks, an OFX file with
// REFNUM beside CHECKNUM, a Big5 CSV file with dates of the Republic of
// China and amounts grouped by thousands, and an .xlsx download laid out
// like the CSV file, whose column profile is saved for A001.
void writeDemoStatements(const QString &hostDirectory);

} // namespace redeem::demo
