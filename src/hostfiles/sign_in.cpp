/*
 * Reads the sign-in data kept in the host directory: a user ID from an ini file, empty when the
 * key is absent, and a saved record set that is opened and handed to the caller to own.
 */
#include "hostfiles/sign_in.h"

#include "hostfiles/host_file_names.h"
#include "platform/data/record_set.h"
#include "platform/data/saved_record_set_file.h"
#include "platform/settings/ini_file.h"

namespace redeem::hostfiles {

QString readSignedInUser(const QString &hostDirectory)
{
    // The section name is spelled "privite" in every installation of the suite.
    return settings::IniFile(hostDirectory + signedInUserFile)
        .readString(QStringLiteral("privite"), QStringLiteral("USERID"), QString());
}

std::unique_ptr<data::RecordSet> openSignInRecord(const QString &hostDirectory)
{
    const QString path = hostDirectory + signInRecordFile;
    auto acds = std::make_unique<data::RecordSet>(QStringLiteral("ACDS"));
    // The path is captured by copy because the record set outlives this function.
    acds->setProvider([path](const data::ProviderCommand &) { return data::readSavedRecordSet(path); });
    acds->open();
    return acds;
}

} // namespace redeem::hostfiles
