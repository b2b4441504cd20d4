#include "platform/os/companion_module.h"

#include "platform/os/host_directory.h"
#include "platform/os/shared_library.h"

#include <QDebug>
#include <QFileInfo>
#include <exception>

namespace redeem::os {

namespace {

using CompanionEntry = void();

// An exception thrown inside the companion may need the companion's own code
// to be matched, read and destroyed, and that code is gone once the library
// is unloaded; so it becomes an error of ours while the library is still here.
void runEntry(CompanionEntry *entry, const QString &fileName)
{
    try {
        entry();
    } catch (const std::exception &failure) {
        throw Error(QString::fromUtf8(failure.what()));
    } catch (...) {
        throw Error(QStringLiteral("%1 ended with an error").arg(fileName));
    }
}

} // namespace

QString companionLibraryFileName(const QString &suiteName)
{
    const QString suffix = QStringLiteral(".dll");
    if (!suiteName.endsWith(suffix, Qt::CaseInsensitive))
        return suiteName;
    return QStringLiteral("lib") + suiteName.chopped(suffix.size()) + QStringLiteral(".so");
}

void RunCompanionModule(const QString &fileName)
{
    if (fileName.contains(u'/'))
        throw EDLLLoadError();
    const QString name = companionLibraryFileName(fileName);
    const QString besideHost = hostDirectory() + name;
    const SharedLibrary library(QFileInfo::exists(besideHost) ? besideHost : name);
    if (!library.isLoaded()) {
        // The error's text is fixed; the loader's reason goes to the log.
        qWarning().noquote() << library.loadError();
        throw EDLLLoadError();
    }
    if (CompanionEntry *entry = library.entry<CompanionEntry>("ShowForm3"))
        runEntry(entry, fileName);
}

} // namespace redeem::os
