#include "cashing/cashed_cheques.h"

#include "platform/data/field_value.h"
#include "platform/sql/connection.h"

namespace redeem::cashing {
namespace {

// The account's notes held ticked by documents other than the given one:
// one statement, each note looked up through the index on the lines' cheque
// number. (A list of the ticked numbers in an IN clause costs Firebird far
// more: each value is an index scan of its own, planned afresh.) The
// expressions under group by and min keep Firebird from walking whole
// indexes in order.
const QString heldStatement = QStringLiteral("select S.CHK_ID || '', min(S.MASTERBILLID || '')\n"
                                             "from CHKPAY C\n"
                                             "join REDEEM_SUB S on S.CHK_ID = cast(C.ID as varchar(20))\n"
                                             "where C.ACNT_ID = :ACNT_ID\n"
                                             "  and S.CHECKED starting with 'T'\n"
                                             "  and S.MASTERBILLID <> :MASTERBILLID\n"
                                             "group by 1");
// The question lists this many cheques and counts the rest.
constexpr int listedCheques = 15;

} // namespace

HeldCheques findHeldElsewhere(sql::Connection &connection, const QString &account, const QString &ownNumber)
{
    const data::RecordTable found =
        connection.query(heldStatement, {{"ACNT_ID", account}, {"MASTERBILLID", ownNumber}});
    HeldCheques held;
    for (const QList<QVariant> &row : found.rows)
        held.insert(data::heldText(row.value(0)), data::heldText(row.value(1)));
    return held;
}

QList<CashedCheque> cashedAmong(const HeldCheques &held, const QStringList &chkIds)
{
    QList<CashedCheque> cashed;
    for (const QString &chkId : chkIds)
        if (const auto holder = held.constFind(chkId); holder != held.constEnd())
            cashed.append({chkId, *holder});
    return cashed;
}

QString cashedMark(const QString &document)
{
    return QStringLiteral("已於兌現單 %1 兌現").arg(document);
}

QString cashedChequesQuestion(const QList<CashedCheque> &cheques)
{
    QStringList lines = {QStringLiteral("下列票據已於其他兌現單兌現:")};
    for (qsizetype index = 0; index < cheques.size() && index < listedCheques; ++index)
        lines << QStringLiteral("票據 %1 %2").arg(cheques[index].chkId, cashedMark(cheques[index].document));
    if (cheques.size() > listedCheques)
        lines << QStringLiteral("…另有 %1 張").arg(cheques.size() - listedCheques);
    lines << QStringLiteral("確定仍要兌現?");
    return lines.join(u'\n');
}

} // namespace redeem::cashing
