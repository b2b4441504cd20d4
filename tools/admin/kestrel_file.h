#pragma once

#include <QString>

#include <optional>

namespace redeem::admin {

// The values of the sign-in record ("Kestrel.dat") to set; an empty optional
// leaves the stored value as it is.
struct SignInValues {
    std::optional<QString> depNo;
    std::optional<QString> accLink;
};

// Sets the first record of the sign-in file at `path`, the only one the module
// reads. A missing file is created with the fields DEP_NO and ACC_LINK and one
// record; values not given are then empty text. Other fields and records stay.
void setSignInValues(const QString &path, const SignInValues &values);

} // namespace redeem::admin
