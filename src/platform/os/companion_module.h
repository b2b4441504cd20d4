#pragma once

#include "platform/error.h"

#include <QString>

namespace redeem::os {

// Raised when a companion library of the suite cannot be loaded.
class EDLLLoadError : public Error {
  public:
    EDLLLoadError() : Error(QStringLiteral("Unable to Load DLL")) {}
};

// The file that holds a companion library named the suite's way: "X.dll"
// (any letter case of the suffix) is "libX.so"; any other name is taken to be
// a Linux library file name already and is used as it is.
QString companionLibraryFileName(const QString &suiteName);

// Loads the companion library `fileName` (a name such as "Ledgerbook.dll",
// never a path), from the host directory when it is there and through the
// system's library search otherwise; runs its entry "ShowForm3" when it has one
// and waits for it; unloads the library on every path. Throws EDLLLoadError
// when the library cannot be loaded, and Error when ShowForm3 fails.
void RunCompanionModule(const QString &fileName);

} // namespace redeem::os
