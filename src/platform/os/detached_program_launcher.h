#pragma once

#include "platform/os/program_launcher.h"

namespace redeem::os {

// Starts sibling programs from the host directory as processes the host never
// has to reap. The module may not install a child-signal handler or start a
// reaping thread inside someone else's process, so it starts the small helper
// "redeem-spawn" from the host directory, which starts the program and exits
// at once: the host reaps only the helper, and the program, left without its
// parent, is reaped by the system. The program gets its arguments as separate
// entries of its argument vector; no shell sees them.
class DetachedProgramLauncher : public ProgramLauncher {
  public:
    // `hostDirectory` ends with '/'; the helper and the programs lie there.
    explicit DetachedProgramLauncher(QString hostDirectory);

    bool start(const QString &fileName, const QStringList &arguments) override;

  private:
    QString hostDirectory_;
};

} // namespace redeem::os
