#include "cashing/cashed_cheques.h"

#include "platform/data/field_value.h"
#include "platform/sql/connection.h"

#include <QHash>

namespace redeem::cashing {
namespace {

// Firebird takes at most 1,500 values in one IN list; a batch of ticked
// cheques is looked up in slices well below that, each through the index on
// the lines' cheque number.
constexpr int sliceSize = 500;
// The question lists this many cheques and counts the rest.
constexpr int listedCheques = 15;

QString sliceStatement(int count)
{
    QStringList markers;
    for (int index = 0; index < count; ++index)
        markers << QStringLiteral(":C%1").arg(index);
    return QStringLiteral("select CHK_ID, min(MASTERBILLID) from REDEEM_SUB\n"
                          "where CHK_ID in (%1)\n"
                          "  and CHECKED starting with 'T'\n"
                          "  and MASTERBILLID <> :MASTERBILLID\n"
                          "group by CHK_ID")
        .arg(markers.join(u','));
}

} // namespace

QList<CashedCheque> findCashedElsewhere(sql::Connection &connection, const QString &ownNumber,
                                        const QStringList &chkIds)
{
    QHash<QString, QString> holders;
    for (qsizetype start = 0; start < chkIds.size(); start += sliceSize) {
        const QStringList slice = chkIds.mid(start, sliceSize);
        sql::Params params = {{"MASTERBILLID", ownNumber}};
        for (qsizetype index = 0; index < slice.size(); ++index)
            params.set(QStringLiteral("C%1").arg(index), slice[index]);
        const data::RecordTable found = connection.query(sliceStatement(int(slice.size())), params);
        for (const QList<QVariant> &row : found.rows)
            holders.insert(data::heldText(row.value(0)), data::heldText(row.value(1)));
    }
    QList<CashedCheque> cashed;
    for (const QString &chkId : chkIds)
        if (const auto holder = holders.constFind(chkId); holder != holders.constEnd())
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
