#pragma once

#include "statements/statement_entry.h"

#include <QList>
#include <QString>
#include <functional>

namespace redeem::cashing {

// A line of the document as statement matching sees it.
struct CandidateLine {
    QString chkId;
    double amount = 0;
    bool ticked = false;
};

// Why a cheque payment of the statement ticked no line.
enum class LeftAloneReason {
    NoCandidate,          // no candidate has its cheque number
    OtherAmount,          // the candidate with its number has another amount
    BookedAfterCashing,   // the bank booked it after the cashing date
    HeldElsewhere,        // another stored document holds the cheque
    AlreadyTicked,        // the line was ticked already, or by an earlier entry
};

struct LeftAloneEntry {
    statements::StatementEntry entry;
    LeftAloneReason reason;
    double lineAmount = 0; // the candidate's amount, for OtherAmount
    QString holder;        // the holding document, for HeldElsewhere
};

struct StatementMatch {
    QList<int> linesToTick; // positions among the candidates, in statement order
    double tickedTotal = 0;
    QList<LeftAloneEntry> leftAlone;
    int otherEntries = 0; // entries that pay no cheque
};

// The stored document holding a cheque; empty when none does.
using HolderOf = std::function<QString(const QString &chkId)>;

// Matches each cheque payment to the candidate with its cheque number and
// face amount (to the cent), booked no later than `cashingDate`
// ("YYYY/MM/DD"); a cheque another document holds is passed over, as when
// all lines are ticked at once.
StatementMatch matchStatement(const statements::Statement &statement, const QList<CandidateLine> &candidates,
                              const QString &cashingDate, const HolderOf &holderOf);

// The clerk's account of a match: the lines ticked and their total, then
// each entry left alone with its reason, one a line.
QString statementSummary(const StatementMatch &match);

} // namespace redeem::cashing
