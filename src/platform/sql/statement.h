#pragma once

#include "platform/data/packed_table.h"
#include "platform/data/record_table.h"
#include "platform/sql/cursor.h"
#include "platform/sql/params.h"
#include "platform/sql/positional_sql.h"
#include "platform/sql/row_values.h"

#include <functional>
#include <memory>

namespace redeem::sql {

class Connection;
class Transaction;

namespace detail {
class StatementCore;
class TransactionCore;
} // namespace detail

// A statement with named placeholders (":name"), prepared once and run as
// often as needed. Made on a connection, each run is its own transaction,
// committed as it runs and rolled back when it fails; made on a transaction,
// it runs inside that transaction.
class Statement {
  public:
    Statement(Connection &connection, const QString &sql);
    Statement(Transaction &transaction, const QString &sql);
    // A statement whose placeholders are already Firebird's "?", named
    // apart: a PSQL block, whose ":name" are its own variables.
    Statement(Connection &connection, const PositionalSql &sql);

    // Runs in `transaction` from now on, prepared as it is: a statement a
    // window prepares once serves each of its transactions on the same
    // connection.
    void runIn(Transaction &transaction);
    // Prepares now, within `transaction`, what the first run would prepare;
    // where the statement runs does not change.
    void prepareIn(Transaction &transaction);
    ~Statement();
    Statement(Statement &&) noexcept;
    Statement &operator=(Statement &&) noexcept;

    // Every row of the result.
    data::RecordTable query(const Params &params = {});
    // Every row of the result, packed as a record set keeps its records.
    // Given `layout`, a record set's fields, rows come as those fields when
    // the result has a column for each stored one; otherwise as the result
    // gives them. Given `fetched`, the table is handed to it each time a row
    // is added, on the calling thread, rows fetched a few dozen at a time;
    // what it throws ends the fetching and reaches the caller.
    data::PackedTable queryPacked(const Params &params = {}, const QList<data::FieldDef> &layout = {},
                                  const std::function<void(const data::PackedTable &)> &fetched = {});
    // The result row by row.
    Cursor open(const Params &params = {});
    // Runs an INSERT, UPDATE, DELETE or other statement; the number of rows
    // it changed.
    qint64 execute(const Params &params = {});
    // The same without asking the engine for the number, for loops that
    // run a statement many times and need no count.
    void executeUncounted(const Params &params = {});
    // The same with a row's values, for loops over many rows.
    void executeUncounted(const RowValues &row);
    // Runs an INSERT, UPDATE or DELETE ... RETURNING: the row it returned,
    // or no row when it changed none.
    data::RecordTable executeReturning(const Params &params = {});
    // Runs a statement that returns one row (an EXECUTE BLOCK with RETURNS):
    // that row, in one request.
    QList<QVariant> executeRow(const Params &params);

  private:
    template <typename Work> auto run(Work &&work);
    template <typename Values> qint64 executeCounting(const Values &values, bool countRows);

    std::shared_ptr<detail::StatementCore> core_;
    // None: each run in a transaction of its own.
    std::shared_ptr<detail::TransactionCore> transaction_;
};

} // namespace redeem::sql
