#pragma once

#include "platform/data/packed_table.h"
#include "platform/data/record_table.h"
#include "platform/sql/connection_params.h"
#include "platform/sql/cursor.h"
#include "platform/sql/params.h"

#include <memory>

namespace redeem::sql {

namespace detail {
class Attachment;
} // namespace detail

// One attachment to a Firebird database, opened from a connection
// definition without any login dialog. Statements run on it directly are
// each committed as they run; explicit work goes through a Transaction.
// Detaches when destroyed, rolling back what is still open.
class Connection {
  public:
    explicit Connection(const ConnectionParams &params);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // One-off statements, each in a transaction of its own; see Statement.
    data::RecordTable query(const QString &sql, const Params &params = {});
    data::PackedTable queryPacked(const QString &sql, const Params &params = {},
                                  const QList<data::FieldDef> &layout = {},
                                  const std::function<void(const data::PackedTable &)> &fetched = {});
    Cursor open(const QString &sql, const Params &params = {});
    qint64 execute(const QString &sql, const Params &params = {});
    data::RecordTable executeReturning(const QString &sql, const Params &params = {});

    // Whether a transaction made on this connection is still open.
    bool inTransaction() const;

    // Whether the connection was given up because the server left a call
    // unanswered past its bound (see ConnectionParams::answerTimeoutSeconds),
    // rather than because the connection broke.
    bool stoppedAnswering() const;

    // What the connection was opened with, to open another like it once
    // this one is lost.
    const ConnectionParams &params() const { return params_; }

  private:
    friend class Statement;
    friend class Transaction;

    std::shared_ptr<detail::Attachment> attachment_;
    ConnectionParams params_;
};

} // namespace redeem::sql
