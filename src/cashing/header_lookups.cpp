#include "cashing/header_lookups.h"

#include "platform/data/field_value.h"
#include "platform/sql/connection.h"
#include "platform/sql/statement.h"

namespace redeem::cashing {
namespace {

// One row whatever is found: the department's name and the voucher, each
// null when there is none. Vouchers made from cashing documents carry the
// source flag "S".
const QString lookupStatement =
    QStringLiteral("select D.DEP_NAME, V.MASTERBILLID, V.REMARK\n"
                   "from RDB$DATABASE\n"
                   "left join (select first 1 DEP_NAME from ACC_DEPART where DEP_NO = :DEP_NO) D on 1 = 1\n"
                   "left join (select first 1 MASTERBILLID, REMARK from ACC_MAIN\n"
                   "           where SOURCE_ID = :SOURCE_ID and SOURCE_FLAG = 'S') V on 1 = 1");

} // namespace

HeaderLookups::HeaderLookups(sql::Connection &connection) : statement_(connection, lookupStatement) {}

HeaderLookup HeaderLookups::find(const QString &departmentNumber, const QString &documentNumber)
{
    const data::RecordTable found =
        statement_.query({{"DEP_NO", departmentNumber}, {"SOURCE_ID", documentNumber}});
    const QList<QVariant> row = found.rows.value(0);
    return {data::heldText(row.value(0)),
            {data::heldText(row.value(1)), data::heldText(row.value(2)), !row.value(1).isNull()}};
}

} // namespace redeem::cashing
