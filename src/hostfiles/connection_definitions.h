#pragma once

#include "platform/sql/connection_params.h"

#include <QString>

namespace redeem::hostfiles {

// The connection-definition file of the host directory: one section per
// definition, with the keys Database, User_Name, Role, ServerCharSet,
// LockTimeout, ConnectTimeout, AnswerTimeout, WireCompression (true or false,
// or a number, 0 for false; true by default for a server) and Password. Read afresh at every lookup, so that each connect
// takes the definition as it stands.
class ConnectionDefinitions {
  public:
    static constexpr const char *fileName = "dbxconnections.ini";
    // Takes precedence over a password in the file.
    static constexpr const char *passwordVariable = "REDEEM_DB_PASSWORD";
    // Seconds a statement waits for a lock when LockTimeout is not given.
    static constexpr int defaultLockTimeoutSeconds = 30;
    // Seconds a server has to answer a new connection, when ConnectTimeout
    // is not given.
    static constexpr int defaultConnectTimeoutSeconds = 15;
    // Seconds a server may leave a call unanswered beyond the lock wait
    // before the connection is given up, when AnswerTimeout is not given;
    // 0 waits as long as the network does.
    static constexpr int defaultAnswerTimeoutSeconds = 30;

    explicit ConnectionDefinitions(QString filePath);
    // The file in the host directory.
    static ConnectionDefinitions inHostDirectory();

    // The parameters of definition `name`. A missing file, an unknown name, a
    // missing Database, a LockTimeout, ConnectTimeout or AnswerTimeout that is
    // not a whole number of seconds 0 or more, or a password kept
    // in a file that others may read raise an Error naming the definition and
    // the file; no message ever holds the password.
    sql::ConnectionParams lookup(const QString &name) const;

  private:
    QString filePath_;
};

} // namespace redeem::hostfiles
