#pragma once

#include <QString>

namespace redeem::statements {

// A cheque number as people read it, for comparing: blanks and separators
// dropped, letters in upper case, full-width characters as their ASCII
// forms, and the leading zeros of each run of digits dropped, so that
// "0001001", "1 001" and "1001" are one number, and "ab-0077" is "AB77".
QString comparableChequeNumber(const QString &number);

// The cheque number that a free text names with a common wording, such as
// "CHEQUE NO. 1002", "CHQ#1002", "CHECK 1002", "支票號碼：1002" or
// "票號 1002"; empty when it names none.
QString chequeNumberInText(const QString &text);

// The cheque number a reference field of a cheque's entry holds: named
// with a wording, or the whole reference when it is a number (letters
// before its digits allowed); empty otherwise.
QString chequeNumberInReference(const QString &reference);

// Whether a bank's transaction code marks a cheque: the ISO families and
// sub-families of cheques (ICHQ, RCHQ, CCHQ, ...) and SWIFT's CHK.
bool isChequeCode(const QString &code);

} // namespace redeem::statements
