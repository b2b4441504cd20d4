#include "handoff/report_printing.h"

#include "handoff/sibling_names.h"
#include "platform/os/program_launcher.h"
#include "platform/os/top_level_window.h"

#include <QStringList>

namespace redeem::handoff {

void printDocument(os::ProgramLauncher &programs, const QString &windowName, const QString &documentNumber)
{
    // One report window at a time; the open one is left where it is.
    if (os::topLevelWindowExists(QString::fromLatin1(reportWindowTitle)))
        return;
    QStringList arguments{windowName};
    if (!documentNumber.isEmpty())
        arguments << documentNumber;
    programs.start(QString::fromLatin1(reportProgram), arguments);
}

} // namespace redeem::handoff
