#pragma once

#include "floor_tasks.h"

#include <QProcess>
#include <QTemporaryDir>

namespace redeem::bench {

// The floors in Firebird's default set-up: another process of this program
// whose embedded engine reads the package's own configuration (ServerMode
// Super, where one process owns the file and keeps one page cache for all its
// attachments), working on a copy of the database so that nothing of the
// module's set-up in this process touches it.
class DefaultSetupFloor {
  public:
    // Copies `database`, which no attachment may be writing, and starts the
    // floor process on the copy.
    DefaultSetupFloor(const QString &program, const QString &database, const FloorPlan &plan);
    ~DefaultSetupFloor();
    DefaultSetupFloor(const DefaultSetupFloor &) = delete;
    DefaultSetupFloor &operator=(const DefaultSetupFloor &) = delete;

    double seconds(FloorTask task);

  private:
    QTemporaryDir directory_;
    QProcess child_;
};

// The floor process: runs each task named on a line of standard input on
// `database` and answers with a line of its seconds. Returns the exit code.
int runDefaultSetupFloor(const QString &database, const QString &planFile);

} // namespace redeem::bench
