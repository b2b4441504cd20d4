#pragma once

#include "platform/os/program_launcher.h"

#include <QList>
#include <QStringList>

namespace redeem::test {

// One start of a sibling program as the launcher was asked for it.
struct ProgramStart {
    QString fileName;
    QStringList arguments;
};

// A launcher that records the programs it is asked to start and starts none.
class RecordingProgramLauncher final : public os::ProgramLauncher {
  public:
    QList<ProgramStart> starts;

    bool start(const QString &fileName, const QStringList &arguments) override
    {
        starts.append({fileName, arguments});
        return true;
    }
};

} // namespace redeem::test
