#pragma once

#include "platform/data/packed_table.h"
#include "platform/data/record_table.h"
#include "platform/sql/cursor.h"
#include "platform/sql/params.h"

#include <memory>

namespace redeem::sql {

class Connection;

namespace detail {
class TransactionCore;
} // namespace detail

// An explicit transaction on a connection (read committed unless asked
// otherwise, waiting on locks up to the connection's lock timeout). It is
// rolled back when the guard goes out of scope uncommitted, so a failed unit
// of work leaves nothing behind.
class Transaction {
  public:
    enum class LockWait { UpToTimeout, None };
    enum class Isolation {
        // Each statement sees what other transactions had committed when it
        // ran; a row another transaction is writing reads as it was before.
        ReadCommitted,
        // Every statement sees the database as it was when the transaction
        // began; changing a row that another transaction changed since then
        // fails with an update conflict, after waiting for it if it is still
        // open.
        Snapshot,
        // As ReadCommitted, but reading a row that another transaction is
        // still writing waits for that transaction to end (up to the lock
        // timeout) and then reads what it left.
        ReadCommittedWaiting,
    };

    // LockWait::None refuses a row another transaction holds at once.
    explicit Transaction(Connection &connection, LockWait wait = LockWait::UpToTimeout,
                         Isolation isolation = Isolation::ReadCommitted);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    bool isActive() const;

    // One-off statements inside this transaction; see Statement.
    data::RecordTable query(const QString &sql, const Params &params = {});
    data::PackedTable queryPacked(const QString &sql, const Params &params = {},
                                  const QList<data::FieldDef> &layout = {});
    Cursor open(const QString &sql, const Params &params = {});
    qint64 execute(const QString &sql, const Params &params = {});
    data::RecordTable executeReturning(const QString &sql, const Params &params = {});

  private:
    friend class Statement;

    std::shared_ptr<detail::TransactionCore> core_;
};

} // namespace redeem::sql
