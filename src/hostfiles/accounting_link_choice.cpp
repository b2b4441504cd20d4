/*
 * Keeps one boolean per window name in an ini file of the host directory, building a new IniFile
 * for each read and write, so the object itself holds no tick between calls.
 */
#include "hostfiles/accounting_link_choice.h"

#include "hostfiles/host_file_names.h"
#include "platform/settings/ini_file.h"

namespace redeem::hostfiles {
namespace {
const QString key = QStringLiteral("acc_check");
}

AccountingLinkChoice::AccountingLinkChoice(const QString &hostDirectory, const QString &windowName)
    : path_(hostDirectory + accountingLinkFile), windowName_(windowName)
{
}

bool AccountingLinkChoice::read() const
{
    return settings::IniFile(path_).readBool(windowName_, key, false);
}

void AccountingLinkChoice::write(bool ticked) const
{
    settings::IniFile(path_).writeBool(windowName_, key, ticked);
}

} // namespace redeem::hostfiles
