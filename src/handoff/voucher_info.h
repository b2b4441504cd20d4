#pragma once

#include <QString>

namespace redeem::handoff {

// The accounting voucher made from a cashing document: its number and
// summary, both empty when the document has none.
struct VoucherInfo {
    QString number;
    QString summary;
    bool exists = false;
};

} // namespace redeem::handoff
