#pragma once

#include <QString>

namespace redeem::sql {
class Connection;
}

namespace redeem::handoff {

// The accounting voucher made from a cashing document: its number and
// summary, both empty when the document has none.
struct VoucherInfo {
    QString number;
    QString summary;
};

// Looks up the voucher whose source is the cashing document `documentNumber`
// (the first one, when there are several).
VoucherInfo findVoucher(sql::Connection &connection, const QString &documentNumber);

} // namespace redeem::handoff
