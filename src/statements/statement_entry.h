#pragma once

#include <QList>
#include <QString>

namespace redeem::statements {

// One entry of a bank statement that pays a cheque: what the bank paid out
// against which cheque, and when it booked the payment.
struct StatementEntry {
    QString chequeNumber;
    double amount = 0; // paid out, as a positive amount
    QString bookingDate; // "YYYY/MM/DD", as the document's dates are held
    int line = 0; // the entry's line in the file; 0 where the reader cannot tell
};

// What a statement file yields: its cheque payments, and how many other
// entries (deposits, fees, transfers) it holds beside them.
struct Statement {
    QList<StatementEntry> chequePayments;
    int otherEntries = 0;
};

} // namespace redeem::statements
