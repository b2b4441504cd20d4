#pragma once

#include "platform/data/record_table.h"
#include "platform/sql/cursor.h"
#include "platform/sql/params.h"

#include <memory>

namespace redeem::sql {

class Connection;

namespace detail {
class TransactionCore;
} // namespace detail

// An explicit transaction on a connection (read committed, waiting on locks
// up to the connection's lock timeout). It is rolled back when the guard goes
// out of scope uncommitted, so a failed unit of work leaves nothing behind.
class Transaction {
  public:
    enum class LockWait { UpToTimeout, None };

    // LockWait::None refuses a row another transaction holds at once.
    explicit Transaction(Connection &connection, LockWait wait = LockWait::UpToTimeout);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    bool isActive() const;

    // One-off statements inside this transaction; see Statement.
    data::RecordTable query(const QString &sql, const Params &params = {});
    Cursor open(const QString &sql, const Params &params = {});
    qint64 execute(const QString &sql, const Params &params = {});
    data::RecordTable executeReturning(const QString &sql, const Params &params = {});

  private:
    friend class Statement;

    std::shared_ptr<detail::TransactionCore> core_;
};

} // namespace redeem::sql
