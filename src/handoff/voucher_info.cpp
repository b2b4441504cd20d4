#include "handoff/voucher_info.h"

#include "platform/data/field_value.h"
#include "platform/sql/connection.h"

namespace redeem::handoff {

VoucherInfo findVoucher(sql::Connection &connection, const QString &documentNumber)
{
    // Vouchers made from cashing documents carry the source flag "S"; the
    // document number is bound, never written into the statement.
    const data::RecordTable found =
        connection.query(QStringLiteral("select * from ACC_MAIN where SOURCE_ID = "
                                        ":SOURCE_ID\n  and SOURCE_FLAG = 'S' "),
                         {{"SOURCE_ID", documentNumber}});
    if (found.rows.isEmpty())
        return {};
    const QList<QVariant> &first = found.rows.first();
    return {data::heldText(first.value(found.indexOf(QStringLiteral("MASTERBILLID")))),
            data::heldText(first.value(found.indexOf(QStringLiteral("REMARK"))))};
}

} // namespace redeem::handoff
