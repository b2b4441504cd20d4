/*
 * Decides which candidate lines a bank statement ticks and words the result for the clerk.
 * matchStatement() first pairs reversals with payments over the whole file, then walks the entries
 * in order; an entry is counted, ticks one line or is left alone with the first reason that
 * applies. The text functions work from the finished StatementMatch alone: leftAloneRows() turns
 * the entries left alone into display texts, and statementSummary() joins those rows to the
 * headline. Amounts are compared as whole cents, and cheque numbers in their comparable form.
 */
#include "cashing/statement_matching.h"

#include "statements/amount_text.h"
#include "statements/cheque_numbers.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace redeem::cashing {
namespace {

using statements::Cents;
using statements::EntryKind;
using statements::StatementEntry;

// The database holds face amounts as floating point; to the cent they are
// exact.
Cents centsOf(double amount)
{
    // Rounded rather than cut off, because the product can fall just short of the cent: 0.29 * 100
    // gives 28.999999999999996, which must become 29, not 28.
    return std::llround(amount * 100);
}

QString reasonText(const LeftAloneEntry &left)
{
    // The switch has no default label, so a compiler that checks enum switches can point out a
    // reason added without a text.
    switch (left.reason) {
    case LeftAloneReason::NoCandidate:
        return QStringLiteral("沒有此票據編號的待兌現票據");
    case LeftAloneReason::OtherAmount:
        return QStringLiteral("票面金額不符: 對帳單 %1, 票據 %2")
            .arg(statements::centsText(left.entry.amount), statements::centsText(centsOf(left.lineAmount)));
    case LeftAloneReason::BookedAfterCashing:
        return QStringLiteral("記帳日期 %1 晚於兌現日期").arg(left.entry.bookingDate);
    case LeftAloneReason::PaidTwice:
        // matchStatement() names a holder only when a stored document cashed the cheque; an empty
        // one means that the earlier payment is in the same file.
        return left.holder.isEmpty() ? QStringLiteral("重複付款: 對帳單中已付過此票據")
                                     : QStringLiteral("重複付款: 已於兌現單 %1 兌現").arg(left.holder);
    case LeftAloneReason::AlreadyTicked:
        return QStringLiteral("已勾選");
    case LeftAloneReason::ReversedByBank:
        return QStringLiteral("銀行已沖正此筆付款");
    case LeftAloneReason::ReversalAlone:
        return QStringLiteral("銀行沖正, 對帳單中沒有被沖正的付款");
    case LeftAloneReason::Pending:
        return left.entry.problem.isEmpty() ? QStringLiteral("銀行尚未入帳")
                                            : QStringLiteral("銀行尚未入帳 (%1)").arg(left.entry.problem);
    case LeftAloneReason::OtherCurrency:
        return QStringLiteral("幣別 %1 與帳戶幣別不同").arg(left.entry.currency);
    case LeftAloneReason::Unreadable:
        return QStringLiteral("無法讀出: %1").arg(left.entry.problem);
    }
    return {};
}

// The payments that a reversal in the file takes back, by position.
QSet<int> reversedPayments(const QList<StatementEntry> &entries, QSet<int> &matchedReversals)
{
    // Each reversal takes back at most one payment, the first with its number and amount that no
    // earlier reversal has claimed, whether it stands before or after the reversal. With two
    // payments of 500 on cheque 12 and one reversal, the first payment is taken back and the
    // second goes on to be matched.
    QSet<int> reversed;
    for (int reversal = 0; reversal < entries.size(); ++reversal) {
        const StatementEntry &back = entries[reversal];
        if (back.kind != EntryKind::Reversal)
            continue;
        const QString number = statements::comparableChequeNumber(back.chequeNumber);
        for (int payment = 0; payment < entries.size(); ++payment) {
            const StatementEntry &paid = entries[payment];
            if (paid.kind == EntryKind::ChequePayment && !reversed.contains(payment) &&
                paid.amount == back.amount &&
                statements::comparableChequeNumber(paid.chequeNumber) == number) {
                reversed.insert(payment);
                // Lets matchStatement() pass over this reversal in silence; one that found no
                // payment is listed as ReversalAlone.
                matchedReversals.insert(reversal);
                break;
            }
        }
    }
    return reversed;
}

} // namespace

StatementMatch matchStatement(const statements::Statement &statement, const QList<CandidateLine> &candidates,
                              const QString &cashingDate, const HolderOf &holderOf)
{
    // A multi-hash, since several candidates may share a printed number. A candidate without one
    // is found by its chkId.
    QMultiHash<QString, int> byNumber;
    for (int index = 0; index < candidates.size(); ++index)
        byNumber.insert(statements::comparableChequeNumber(candidates[index].number.isEmpty()
                                                               ? candidates[index].chkId
                                                               : candidates[index].number),
                        index);

    StatementMatch match;
    match.otherAccountEntries = statement.otherAccountEntries;
    match.rows = statement.rows;
    auto leaveAlone = [&match](const StatementEntry &entry, LeftAloneReason reason, double lineAmount = 0,
                               const QString &holder = QString()) {
        match.leftAlone.append({entry, reason, lineAmount, holder});
    };
    QSet<int> matchedReversals;
    // Worked out before the loop, because a reversal may stand after the payment it takes back.
    const QSet<int> reversed = reversedPayments(statement.entries, matchedReversals);
    QSet<QString> paidInFile;
    for (int position = 0; position < statement.entries.size(); ++position) {
        const StatementEntry &entry = statement.entries[position];
        // Each continue moves on to the next entry; only a cheque payment breaks out of the switch
        // and reaches the checks below.
        switch (entry.kind) {
        case EntryKind::Other:
            ++match.otherEntries;
            continue;
        case EntryKind::Pending:
            leaveAlone(entry, LeftAloneReason::Pending);
            continue;
        case EntryKind::OtherCurrency:
            leaveAlone(entry, LeftAloneReason::OtherCurrency);
            continue;
        case EntryKind::Unreadable:
            leaveAlone(entry, LeftAloneReason::Unreadable);
            continue;
        case EntryKind::Reversal:
            if (!matchedReversals.contains(position))
                leaveAlone(entry, LeftAloneReason::ReversalAlone);
            continue;
        case EntryKind::ChequePayment:
            break;
        }
        // Tested before the number is noted as paid, so a cheque that the bank reversed and later
        // paid again can still tick its line.
        if (reversed.contains(position)) {
            leaveAlone(entry, LeftAloneReason::ReversedByBank);
            continue;
        }
        const QString number = statements::comparableChequeNumber(entry.chequeNumber);
        if (paidInFile.contains(number)) {
            leaveAlone(entry, LeftAloneReason::PaidTwice);
            continue;
        }
        // Noted before the candidates are looked up: a later payment with this number is reported
        // as PaidTwice even if this one ticks nothing.
        paidInFile.insert(number);
        const QList<int> found = byNumber.values(number);
        if (found.isEmpty()) {
            leaveAlone(entry, LeftAloneReason::NoCandidate);
            continue;
        }
        int chosen = found.first();
        for (const int index : found)
            if (centsOf(candidates[index].amount) == entry.amount)
                chosen = index;
        const CandidateLine &line = candidates[chosen];
        if (centsOf(line.amount) != entry.amount) {
            leaveAlone(entry, LeftAloneReason::OtherAmount, line.amount);
            continue;
        }
        // Dates are "YYYY/MM/DD" texts and compare as such.
        if (entry.bookingDate > cashingDate) {
            leaveAlone(entry, LeftAloneReason::BookedAfterCashing);
            continue;
        }
        // Asked by the cheque's key, and only once number, amount and date fit. It comes before
        // the ticked test, so a ticked line that a stored document has cashed is reported as paid
        // twice.
        if (const QString holder = holderOf(line.chkId); !holder.isEmpty()) {
            leaveAlone(entry, LeftAloneReason::PaidTwice, 0, holder);
            continue;
        }
        if (line.ticked) {
            leaveAlone(entry, LeftAloneReason::AlreadyTicked);
            continue;
        }
        match.linesToTick.append(chosen);
        // Summed as floating point and rounded to cents only when the headline shows it. Lines
        // ticked before the match are not in this total.
        match.tickedTotal += line.amount;
    }
    return match;
}

QString statementHeadline(const StatementMatch &match)
{
    QStringList lines = {QStringLiteral("依對帳單勾選 %1 張, 票面合計 %2.")
                             .arg(match.linesToTick.size())
                             .arg(statements::centsText(centsOf(match.tickedTotal)))};
    // A count of zero gets no line, so a plain match has a headline of one line.
    if (match.otherEntries > 0)
        lines << QStringLiteral("另有 %1 筆非票據付款的項目, 未處理.").arg(match.otherEntries);
    if (match.otherAccountEntries > 0)
        lines << QStringLiteral("另有 %1 筆其他帳戶的項目, 未處理.").arg(match.otherAccountEntries);
    return lines.join(u'\n');
}

QList<LeftAloneRow> leftAloneRows(const StatementMatch &match)
{
    QList<LeftAloneRow> rows;
    for (const LeftAloneEntry &left : match.leftAlone) {
        const StatementEntry &entry = left.entry;
        // The place stays empty for an entry without a line number. A zero amount is left blank
        // only for an unreadable entry; for other reasons the zero is shown.
        rows.append({entry.chequeNumber,
                     entry.line > 0 ? QStringLiteral("第 %1 %2")
                                          .arg(entry.line)
                                          .arg(match.rows ? QStringLiteral("列") : QStringLiteral("行"))
                                    : QString(),
                     entry.bookingDate,
                     entry.amount != 0 || left.reason != LeftAloneReason::Unreadable
                         ? statements::centsText(entry.amount)
                         : QString(),
                     reasonText(left)});
    }
    return rows;
}

QString statementSummary(const StatementMatch &match)
{
    QStringList lines = {statementHeadline(match)};
    const QList<LeftAloneRow> rows = leftAloneRows(match);
    if (!rows.isEmpty())
        lines << QStringLiteral("未勾選的對帳單項目 %1 筆:").arg(rows.size());
    for (const LeftAloneRow &row : rows) {
        QStringList parts = {row.chequeNumber.isEmpty() ? QStringLiteral("項目")
                                                        : QStringLiteral("票據 ") + row.chequeNumber};
        // The list holds just the name at this point, so the place is attached to it and not set
        // off by a comma.
        if (!row.place.isEmpty())
            parts.last() += QStringLiteral(" (%1)").arg(row.place);
        if (!row.amount.isEmpty())
            parts << QStringLiteral("金額 ") + row.amount;
        if (!row.bookingDate.isEmpty())
            parts << QStringLiteral("記帳 ") + row.bookingDate;
        lines << QStringLiteral("%1: %2.").arg(parts.join(QStringLiteral(", ")), row.reason);
    }
    return lines.join(u'\n');
}

} // namespace redeem::cashing
