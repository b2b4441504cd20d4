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
    // Seconds a server has to answer the opening of a connection; 0 leaves
    // Firebird's own (three minutes).
    int connectTimeoutSeconds = 0;
    // Seconds a server may leave a call unanswered beyond the lock wait
    // before the connection is taken as lost; 0 waits as long as the
    // network does. A server on a link that stopped carrying packets
    // answers nothing, and a call would wait on it for good.
    int answerTimeoutSeconds = 0;
    // Whether a server is asked to compress what crosses the network
    // (Firebird's zlib wire compression): worth it on a slow link, a cost
    // beside the server. No meaning for the embedded engine.
    bool wireCompression = false;
};

} // namespace redeem::sql
