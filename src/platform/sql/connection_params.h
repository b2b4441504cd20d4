#pragma once

#include <QString>

namespace redeem::sql {

// What one attachment needs, as a connection definition gives it. A database
// that is a plain file path is opened by the embedded engine; "host:path" or
// "host/port:path" goes to a server.
struct ConnectionParams {
    QString database;
    QString user;
    QString password; // never logged, never part of an error text
    QString role;
    QString charset = QStringLiteral("BIG_5");
    // Seconds a statement waits for a lock held by another transaction;
    // negative waits for ever.
    int lockTimeoutSeconds = -1;
};

} // namespace redeem::sql
