#pragma once

#include <QString>

namespace redeem::os {

// The directory of the running executable (the host program that loaded the
// module, not the module's own file), ending with '/'.
QString hostDirectory();

} // namespace redeem::os
