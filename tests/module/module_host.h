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
    // With HostRunOptions::resources: per window, the resident memory in KiB
    // and the open file descriptors of the host while the window was up.
    QList<QPair<qint64, int>> resources;
};

// What the host printed and complained of, for failure messages.
inline std::string transcript(const HostRun &run)
{
    return (run.process.output + run.process.errors).toStdString();
}

// The host programs a run can start, each copied into the host directory.
enum class HostProgram {
    C,         // c_host, loading the probe beside the module
    Redeem,    // redeem-host, the probe preloaded; one call only
    QtCore,    // qt_host with a QCoreApplication, no probe
    QtGui,     // qt_host with a QGuiApplication, no probe
    QtWidgets, // qt_host with a QApplication, loading the probe
};

// What the host is given to show windows on.
enum class Screen {
    Offscreen,
    None,      // no display of any kind
    SilentX11, // an X display nothing listens on, through the xcb platform
    X11,       // HostRunOptions::x11Display, through the xcb platform
};

// How a host process runs the module.
struct HostRunOptions {
    HostProgram host = HostProgram::C;
    int calls = 1;
    // Or leave the window to close itself.
    bool probeCloses = true;
    Screen screen = Screen::Offscreen;
    // ":N", for Screen::X11.
    QString x11Display = QString();
    // When set, the probe leaves the last window open and the host is sent
    // this signal once the probe has seen it; the host then has 5 seconds
    // to end.
    int signal = 0;
    // The probe also writes the host's resources at each window.
    bool resources = false;
    // How long the whole run may take before the host is killed.
    int seconds = 30;
};

// A host directory of its own: copies of the host programs (the host
// directory is that of the real executable, so a link would not do), the
// module and the sibling-program helper beside them, every file the window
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
    // The host starts with the system's default action for the signals that
    // ask a process to end, whatever the test program was given.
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
