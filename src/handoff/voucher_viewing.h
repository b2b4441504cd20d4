#pragma once

#include <QString>

namespace redeem::handoff {

// Opens the suite's voucher library on the voucher `voucherNumber`: the
// number is handed over in "public.ini" of `hostDirectory` (ending with
// '/'), written before the library is loaded, whatever the number is. A
// library that cannot be loaded raises os::EDLLLoadError.
void openVoucher(const QString &hostDirectory, const QString &voucherNumber);

} // namespace redeem::handoff
