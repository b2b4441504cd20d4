#pragma once

#include <QList>
#include <QMap>

#include <signal.h>

namespace redeem::os {

// What the host process has SIGTERM, SIGINT and SIGHUP do, kept across calls
// of the module so that a signal the module's window answered can be handed
// back to the host once the window is gone. The database engine puts its own
// handlers for SIGTERM and SIGINT in at its first use in the process and
// leaves them there; they shut the engine's connections down and leave the
// process running. So the actions seen before the engine's first use are the
// host's, and stay the host's until the host changes them.
class HostSignalActions {
  public:
    // At the start of a call, before anything in it changes a handler.
    void callStarting();
    // At the end of a call, once the handlers of the call are put back.
    void callEnded();

    // The three signals, less those the host ignores.
    QList<int> notIgnored() const;

    // Does with `signalNumber` what the host had it do: ends the process when
    // the host left the system's default, and otherwise runs the handler in
    // place, which passes it on to the host's own.
    void deliver(int signalNumber) const;

  private:
    QMap<int, struct sigaction> host_;
    QMap<int, void (*)(int)> leftBehind_;
};

} // namespace redeem::os
