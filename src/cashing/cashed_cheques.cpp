#include "cashing/cashed_cheques.h"

#include "platform/data/field_value.h"
#include "platform/sql/connection.h"
#include "platform/sql/statement.h"

namespace redeem::cashing {
namespace {

// The account's notes held ticked by documents other than the given one:
// one statement, each note looked up through the index on the lines' cheque
// number. (A list of the ticked numbers in an IN clause costs Firebird far
// more: each value is an index scan of its own, planned afresh.) The
// expressions under group by and min keep Firebird from walking whole
// indexes in order.
//
// The account's row comes with each held note, once with none.
const QString accountSql =
    QStringLiteral("select A.*, H.HELD_CHK_ID, H.HELD_IN\n"
                   "from BANK_ACCOUNT A\n"
                   "left join (select S.CHK_ID || '' as HELD_CHK_ID, min(S.MASTERBILLID || '') as HELD_IN\n"
                   "           from CHKPAY C\n"
                   "           join REDEEM_SUB S on S.CHK_ID = cast(C.ID as varchar(20))\n"
                   "           where C.ACNT_ID = :ACNT_ID\n"
                   "             and S.CHECKED starting with 'T'\n"
                   "             and S.MASTERBILLID <> :MASTERBILLID\n"
                   "           group by 1) H on 1 = 1\n"
                   "where A.ACNT_ID = :ACNT_ID");
// The question lists this many cheques and counts the rest.
constexpr int listedCheques = 15;

} // namespace

sql::Statement accountStatement(sql::Connection &connection)
{
    return sql::Statement(connection, accountSql);
}

AccountReading readAccount(sql::Statement &statement, const QString &account, const QString &ownNumber)
{
    data::RecordTable found = statement.query({{"ACNT_ID", account}, {"MASTERBILLID", ownNumber}});
    AccountReading reading;
    const qsizetype heldAt = found.fields.size() - 2;
    for (const QList<QVariant> &row : std::as_const(found.rows))
        if (!row.value(heldAt).isNull())
            reading.held.insert(data::heldText(row.value(heldAt)), data::heldText(row.value(heldAt + 1)));
    // The account's own columns, its row once.
    reading.account.fields = found.fields.mid(0, heldAt);
    if (!found.rows.isEmpty())
        reading.account.rows.append(found.rows.first().mid(0, heldAt));
    return reading;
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
