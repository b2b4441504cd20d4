/*
 * Passes a voucher number to the companion library through an ini file of the host directory,
 * because the call that runs the library carries only the library's name.
 */
#include "handoff/voucher_viewing.h"

#include "handoff/sibling_names.h"
#include "hostfiles/host_file_names.h"
#include "platform/os/companion_module.h"
#include "platform/settings/ini_file.h"

namespace redeem::handoff {

void openVoucher(const QString &hostDirectory, const QString &voucherNumber)
{
    settings::IniFile(hostDirectory + QString::fromLatin1(hostfiles::voucherHandOffFile))
        .writeString(QStringLiteral("ACCBILL"), QStringLiteral("MASTERBILLID"), voucherNumber);
    os::RunCompanionModule(QString::fromLatin1(voucherLibrary));
}

} // namespace redeem::handoff
