/*
 * Runs the window by loading the module, finding its ShowForm and calling it once; each step that
 * fails leaves a message and status 1.
 */
#include "module_run.h"

#include "messages.h"
#include "platform/os/shared_library.h"

#include <cstdint>

namespace redeem::host {

int runModule(const QString &directory)
{
    const QString path = directory + QStringLiteral("libRedeem.so");
    // RTLD_NOW resolves the module's symbols here, so a missing one shows as a load error and not
    // while the window is open. `module` must outlive the call below.
    const os::SharedLibrary module(path, RTLD_NOW | RTLD_LOCAL);
    if (!module.isLoaded()) {
        complain(QStringLiteral("cannot load the module %1: %2").arg(path, module.loadError()));
        return 1;
    }
    using ShowFormEntry = int32_t();
    ShowFormEntry *showForm = module.entry<ShowFormEntry>("ShowForm");
    if (!showForm) {
        complain(QStringLiteral("the module %1 has no entry ShowForm: %2")
                     .arg(path, QString::fromLocal8Bit(dlerror())));
        return 1;
    }
    // 0 and -1 (the window closed with "OK") are both ordinary ends of the run.
    const int32_t result = showForm();
    if (result != 0 && result != -1) {
        complain(QStringLiteral("ShowForm returned %1").arg(result));
        return 1;
    }
    return 0;
}

} // namespace redeem::host
