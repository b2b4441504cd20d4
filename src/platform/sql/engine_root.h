#pragma once

#include <QByteArray>
#include <QString>

namespace redeem::sql {

// The machine's firebird.conf as this user's embedded engines read it: every
// setting kept, but ServerMode = SuperClassic, in which several processes
// share one database file through one lock directory (in Debian's default
// mode, Super, the first process takes the file for itself).
QByteArray sharedModeConfiguration(const QByteArray &machineConfiguration);

// Creates or brings up to date this user's configuration root for the
// embedded engine (what FIREBIRD names): the installed package's files,
// linked, a real copy of its intl folder (through a link the engine finds no
// national character set) and the firebird.conf above. It lives in
// $XDG_RUNTIME_DIR/redeem-firebird, or /tmp/redeem-firebird-UID where that
// is not set, and must be this user's own. Raises Error.
QString prepareEngineRoot();

} // namespace redeem::sql
