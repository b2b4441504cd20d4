#pragma once

#include "statements/statement_entry.h"

#include <QList>
#include <QString>
#include <functional>

namespace redeem::cashing {

// A line of the document as statement matching sees it.
struct CandidateLine {
    QString chkId;  // the cheque's key, ID of CHKPAY
    QString number; // the number printed on the cheque; chkId when empty
    double amount = 0;
    bool ticked = false;
};

// Why an entry of the statement ticked no line.
enum class LeftAloneReason {
    NoCandidate,        // no candidate has its cheque number
    OtherAmount,        // the candidate with its number has another amount
    BookedAfterCashing, // the bank booked it after the cashing date
    PaidTwice,          // paid before in this file, or cashed in a stored document
    AlreadyTicked,      // the clerk had ticked the line already
    ReversedByBank,     // the bank reversed the payment in this file
    ReversalAlone,      // a reversal whose payment is not in this file
    Pending,            // pending or information only, not booked
    OtherCurrency,      // in another currency than the account's
    Unreadable,         // the entry cannot be read
};

struct LeftAloneEntry {
    statements::StatementEntry entry;
    LeftAloneReason reason;
    double lineAmount = 0; // the candidate's amount, for OtherAmount
    QString holder;        // the stored document that cashed the cheque, for PaidTwice
};

struct StatementMatch {
    QList<int> linesToTick; // positions among the candidates, in statement order
    double tickedTotal = 0;
    QList<LeftAloneEntry> leftAlone; // in the file's order
    int otherEntries = 0;            // entries that pay no cheque
    int otherAccountEntries = 0;     // entries of other accounts in the file
    bool rows = false;               // the entries' places are spreadsheet rows
};

// The stored document holding a cheque; empty when none does.
using HolderOf = std::function<QString(const QString &chkId)>;

// Matches each booked cheque payment to the candidate with its cheque
// number (as people read numbers) and face amount (to the cent), booked no
// later than `cashingDate` ("YYYY/MM/DD"). A payment the file reverses, a
// second payment of one cheque and a cheque a stored document cashed tick
// nothing; pending, unreadable and other currencies' entries are listed.
StatementMatch matchStatement(const statements::Statement &statement, const QList<CandidateLine> &candidates,
                              const QString &cashingDate, const HolderOf &holderOf);

// The count and face total ticked, and the entries passed over uncounted.
QString statementHeadline(const StatementMatch &match);

// An entry left alone as the clerk reads it.
struct LeftAloneRow {
    QString chequeNumber;
    QString place; // "第 12 行", or of a spreadsheet "第 12 列"
    QString bookingDate;
    QString amount;
    QString reason;
};
QList<LeftAloneRow> leftAloneRows(const StatementMatch &match);

// The clerk's account of a match as text: the headline, then each entry
// left alone with its reason, one a line.
QString statementSummary(const StatementMatch &match);

} // namespace redeem::cashing
