#pragma once

#include "platform/sql/connection_params.h"
#include "support/bounded_process.h"
#include "support/firebird_fixture.h"
#include "support/qt_printers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace redeem::test {

// What one host process did: the results ShowForm returned, in call order,
// and what the probe saw: each message box (icon, text) and each window
// (CheckBox1 enabled "1"/"0", ticked "1"/"0", status line text).
struct HostRun {
    ProcessOutcome process;
    QStringList results;
    QList<QStringList> boxes;
    QList<QStringList> windows;
};

// What the host printed and complained of, for failure messages.
inline std::string transcript(const HostRun &run)
{
    return (run.process.output + run.process.errors).toStdString();
}

// How a host process runs the module.
struct HostRunOptions {
    int calls = 1;
    // Or leave the window to close itself.
    bool probeCloses = true;
    // Or start the host without any display, offscreen included.
    bool display = true;
};

// A host directory of its own: a copy of the plain-C host (the host
// directory is that of the real executable, so a link would not do), the
// module and the sibling-program helper beside it, every file the window
// reads at creation, and "dbxconnections.ini" naming a throwaway database
// with the demo data as "Orbis".
class ModuleHost {
  public:
    ModuleHost();

    // Ends with '/'.
    const QString &directory() const { return directory_; }
    const sql::ConnectionParams &database() const { return database_.params(); }

    // Starts the host, which loads the module and the probe, calls ShowForm
    // as often as asked, unloads both and exits; bounded, killed if it hangs.
    HostRun run(const HostRunOptions &options = {}) const;

    // The rows of SYS_FORMDATA as "name|caption|master table".
    QStringList registrations() const;
    // The stored tick of "Bill.ini", "<missing>" when there is none.
    QString rememberedTick() const;

  private:
    QTemporaryDir root_;
    QString directory_;
    testsupport::ThrowawayDatabase database_;
};

} // namespace redeem::test
