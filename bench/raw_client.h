#pragma once

#include "platform/sql/connection_params.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <memory>

namespace redeem::bench {

// The floor every benchmark is measured against: Firebird's own interface
// used directly, with nothing of ours between the program and the engine.
// Texts go in and come out as the Big5 bytes the engine holds.
class RawClient {
  public:
    // Attaches as the module's connections do; the embedded engine must
    // already be set up for an embedded database (any Connection does that).
    explicit RawClient(const sql::ConnectionParams &params);
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    // Prepares and runs a query in a transaction of its own and fetches
    // every row into the output buffer; how many rows came. `parameters` are
    // bound in order: QByteArray as text, anything else as a double.
    qint64 fetchAll(const char *sql, const QList<QVariant> &parameters = {});

    // Prepares the insert once and runs it for every row, all in one
    // transaction, then commits.
    void insertAll(const char *sql, const QList<QList<QVariant>> &rows);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace redeem::bench
