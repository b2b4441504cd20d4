#pragma once

#include <QString>

namespace redeem::demo {

// Bank statements of account A001 beside the demo database, for ticking
// from a statement: a camt.053 file and a Big5 CSV file whose column
// profile is saved for A001. Each pays some of A001's open cheques, and one
// of its entries differs from its cheque's face amount.
void writeDemoStatements(const QString &hostDirectory);

} // namespace redeem::demo
