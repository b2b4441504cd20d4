#pragma once

#include "statements/statement_entry.h"

#include <QString>

namespace redeem::statements {

// Whether a statement's account is the account `accountNumber` as the
// suite writes it: the digits are compared, separators set aside, and a
// leading bank code (a bank's or branch's code before the account, an
// IBAN's country and check digits, a "code/" prefix) on either side too.
bool sameAccount(const QString &statementAccount, const QString &accountNumber);

// The entries of `statement` of the account `accountNumber`, the others
// counted in otherAccountEntries. A file that names no account (a CSV
// download, a spreadsheet) is the account's as a whole. A file without an
// entry of that account raises a StatementError naming `path` and the
// accounts the file holds.
Statement entriesOfAccount(const Statement &statement, const QString &accountNumber, const QString &path);

} // namespace redeem::statements
