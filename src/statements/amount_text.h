#pragma once

#include "statements/statement_entry.h"

#include <QChar>
#include <QString>

#include <optional>

namespace redeem::statements {

// An amount as a statement writes it, read exactly to the cent: `decimal`
// is the decimal mark, `thousands` the mark between groups of digits (a
// null QChar when the file uses none; blanks between groups are always
// allowed). A leading or trailing minus, or parentheses, make it negative.
// Empty when the text is no amount, or holds fractions of a cent.
std::optional<Cents> readCents(const QString &text, QChar decimal = u'.', QChar thousands = QChar());

// "1234.50", as the summary shows amounts.
QString centsText(Cents amount);

} // namespace redeem::statements
