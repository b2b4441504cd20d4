#include "cashing/statement_matching.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace redeem::cashing {
namespace {

// Amounts are held as floating point; a statement and a cheque agree when
// they agree to the cent.
bool sameAmount(double a, double b)
{
    return std::llround(a * 100) == std::llround(b * 100);
}

QString amountText(double amount)
{
    return QString::number(amount, 'f', 2);
}

QString reasonText(const LeftAloneEntry &left)
{
    switch (left.reason) {
    case LeftAloneReason::NoCandidate:
        return QStringLiteral("沒有此票據編號的待兌現票據");
    case LeftAloneReason::OtherAmount:
        return QStringLiteral("票面金額不符: 對帳單 %1, 票據 %2")
            .arg(amountText(left.entry.amount), amountText(left.lineAmount));
    case LeftAloneReason::BookedAfterCashing:
        return QStringLiteral("記帳日期 %1 晚於兌現日期").arg(left.entry.bookingDate);
    case LeftAloneReason::HeldElsewhere:
        return QStringLiteral("已於兌現單 %1 兌現").arg(left.holder);
    case LeftAloneReason::AlreadyTicked:
        return QStringLiteral("已勾選");
    }
    return {};
}

} // namespace

StatementMatch matchStatement(const statements::Statement &statement, const QList<CandidateLine> &candidates,
                              const QString &cashingDate, const HolderOf &holderOf)
{
    QHash<QString, int> byNumber;
    for (int index = 0; index < candidates.size(); ++index)
        byNumber.insert(candidates[index].chkId, index);

    StatementMatch match;
    auto leaveAlone = [&match](const statements::StatementEntry &entry, LeftAloneReason reason,
                               double lineAmount = 0, const QString &holder = QString()) {
        match.leftAlone.append({entry, reason, lineAmount, holder});
    };
    match.otherEntries = statement.otherEntries;
    QSet<int> tickedNow;
    for (const statements::StatementEntry &entry : statement.chequePayments) {
        const auto found = byNumber.constFind(entry.chequeNumber);
        if (found == byNumber.constEnd()) {
            leaveAlone(entry, LeftAloneReason::NoCandidate);
            continue;
        }
        const CandidateLine &line = candidates[*found];
        if (!sameAmount(line.amount, entry.amount)) {
            leaveAlone(entry, LeftAloneReason::OtherAmount, line.amount);
            continue;
        }
        // Dates are "YYYY/MM/DD" texts and compare as such.
        if (entry.bookingDate > cashingDate) {
            leaveAlone(entry, LeftAloneReason::BookedAfterCashing);
            continue;
        }
        if (line.ticked || tickedNow.contains(*found)) {
            leaveAlone(entry, LeftAloneReason::AlreadyTicked);
            continue;
        }
        if (const QString holder = holderOf(line.chkId); !holder.isEmpty()) {
            leaveAlone(entry, LeftAloneReason::HeldElsewhere, 0, holder);
            continue;
        }
        tickedNow.insert(*found);
        match.linesToTick.append(*found);
        match.tickedTotal += line.amount;
    }
    return match;
}

QString statementSummary(const StatementMatch &match)
{
    QStringList lines = {QStringLiteral("依對帳單勾選 %1 張, 票面合計 %2.")
                             .arg(match.linesToTick.size())
                             .arg(amountText(match.tickedTotal))};
    if (!match.leftAlone.isEmpty()) {
        lines << QStringLiteral("未勾選的對帳單項目 %1 筆:").arg(match.leftAlone.size());
        for (const LeftAloneEntry &left : match.leftAlone)
            lines << QStringLiteral("票據 %1, 金額 %2, 記帳 %3: %4.")
                         .arg(left.entry.chequeNumber, amountText(left.entry.amount), left.entry.bookingDate,
                              reasonText(left));
    }
    if (match.otherEntries > 0)
        lines << QStringLiteral("另有 %1 筆非票據付款的項目, 未處理.").arg(match.otherEntries);
    return lines.join(u'\n');
}

} // namespace redeem::cashing
