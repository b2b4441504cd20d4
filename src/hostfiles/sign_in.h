#pragma once

#include "platform/data/record_set.h"

#include <QString>
#include <memory>

namespace redeem::hostfiles {

// The three sign-in values the module keeps from the loading of the library
// to its unloading, shared by every window it builds.
struct SignInValues {
    QString currentUserId;
    QString currentDepNo;
    QString accLinkFlag;
};

// The signed-in user's id from "Kestrel.ini" (section "privite", key
// "USERID"); empty when the file, section or key is missing.
QString readSignedInUser(const QString &hostDirectory);

// The sign-in record "Kestrel.dat" loaded into the open record set `ACDS`,
// its cursor on the first record; `DEP_NO` and `ACC_LINK` are read from it
// (a file without records reads as empty texts). A missing or unreadable
// file raises an Error; so does reading a field the file lacks.
std::unique_ptr<data::RecordSet> openSignInRecord(const QString &hostDirectory);

// Whether the sign-in record allows the accounting link: "Y" exactly.
inline bool accountingLinkAllowed(const QString &accLinkFlag)
{
    return accLinkFlag == QStringLiteral("Y");
}

} // namespace redeem::hostfiles
