/*
 * Runs one prepared statement in the forms callers need: whole tables, packed tables, a cursor, a
 * count or a single returned row. Except for open(), each form passes its work to run(), which
 * picks the transaction and commits it if it was made for that run. Inside, the statement is
 * prepared first, its parameters are bound next, and then it is executed or opened as a result.
 * Copies of the core are shared with cursors, so a statement's parameter buffer is shared too.
 */
#include "platform/sql/statement.h"

#include "platform/sql/connection.h"
#include "platform/sql/result_stream.h"
#include "platform/sql/statement_core.h"
#include "platform/sql/transaction.h"
#include "platform/sql/transaction_core.h"

#include <utility>

namespace redeem::sql {
namespace {

// Runs the prepared statement once; `output` receives what it returns. The
// rows it changed are counted only when asked: the count is a request to
// the engine of its own, which costs a long insert loop as much as binding.
template <typename Values>
qint64 executeOnce(detail::StatementCore &statement, detail::TransactionCore &transaction,
                   const Values &values, detail::OutputMessage *output, bool countRows)
{
    // The input message exists only once the statement is prepared, so callers prepare first.
    detail::InputMessage &input = statement.input();
    input.bind(values);
    Firebird::IStatement *handle = statement.handle();
    Firebird::ThrowStatusWrapper *status = statement.runStatus();
    const detail::AwaitedCall call(*transaction.attachment());
    return fb::translated([&] {
        handle->execute(status, transaction.handle(), input.metadata(), input.buffer(),
                        output ? output->metadata() : nullptr, output ? output->buffer() : nullptr);
        // Asked right after the execution, on the same handle, before another run can replace the
        // number.
        return countRows ? static_cast<qint64>(handle->getAffectedRecords(status)) : 0;
    });
}

} // namespace

// Nothing is sent to the engine yet: an error in the SQL shows at the first run or at prepareIn().
Statement::Statement(Connection &connection, const QString &sql)
    : core_(std::make_shared<detail::StatementCore>(connection.attachment_, sql))
{
}

// Sharing the transaction's core keeps it alive as long as this statement refers to it.
Statement::Statement(Transaction &transaction, const QString &sql)
    : core_(std::make_shared<detail::StatementCore>(transaction.core_->attachment(), sql)),
      transaction_(transaction.core_)
{
}

Statement::Statement(Connection &connection, const PositionalSql &sql)
    : core_(std::make_shared<detail::StatementCore>(connection.attachment_, sql))
{
}

void Statement::runIn(Transaction &transaction)
{
    transaction_ = transaction.core_;
}

void Statement::prepareIn(Transaction &transaction)
{
    core_->prepare(*transaction.core_);
}

Statement::~Statement() = default;
Statement::Statement(Statement &&) noexcept = default;
Statement &Statement::operator=(Statement &&) noexcept = default;

// `work` must return a value, since it is held across the commit. In a transaction given from
// outside nothing is committed or rolled back here; that stays with its owner.
template <typename Work> auto Statement::run(Work &&work)
{
    if (transaction_)
        return work(*transaction_);
    // Rolled back by its destructor when the work fails.
    detail::TransactionCore own(core_->attachment());
    // A result stream made inside `work` is destroyed before this returns, so its cursor is closed
    // by the time of the commit.
    auto result = work(own);
    own.commit();
    return result;
}

data::RecordTable Statement::query(const Params &params)
{
    return run([&](detail::TransactionCore &transaction) {
        detail::ResultStream stream(*core_, transaction, params);
        data::RecordTable table;
        table.fields = stream.fields();
        QList<QVariant> row;
        // The exchange moves the filled list into the table and leaves an empty one for the next
        // fetch.
        while (stream.fetch(row))
            table.rows.append(std::exchange(row, {}));
        return table;
    });
}

data::PackedTable Statement::queryPacked(const Params &params, const QList<data::FieldDef> &layout,
                                         const std::function<void(const data::PackedTable &)> &fetched)
{
    return run([&](detail::TransactionCore &transaction) {
        detail::ResultStream stream(*core_, transaction, params);
        // Arranged before the fields are copied and the first row is packed, so that table and
        // rows agree on their layout.
        if (!layout.isEmpty())
            stream.arrange(layout);
        data::PackedTable table;
        table.fields = stream.fields();
        table.valuesHaveFieldKinds = true;
        table.arena = std::make_shared<data::PackedArena>();
        data::PackedValuesWriter row;
        stream.packAll(row, [&] {
            // The row is in the table before `fetched` sees it. An exception from `fetched` leaves
            // through run(), which skips the commit of a transaction of its own.
            table.rows.push_back(row.take(*table.arena));
            if (fetched)
                fetched(table);
        });
        return table;
    });
}

// Does not go through run(), which would commit before the first row was read. The cursor shares
// the transaction instead, and the flag tells it whether that transaction was made for it alone.
Cursor Statement::open(const Params &params)
{
    if (transaction_)
        return Cursor(core_, transaction_, false, params);
    return Cursor(core_, std::make_shared<detail::TransactionCore>(core_->attachment()), true, params);
}

// Prepares before asking hasOutput(), because the number of output columns is known only from then
// on.
template <typename Values> qint64 Statement::executeCounting(const Values &values, bool countRows)
{
    return run([&](detail::TransactionCore &transaction) {
        core_->prepare(transaction);
        if (!core_->hasOutput())
            return executeOnce(*core_, transaction, values, nullptr, countRows);
        // Firebird wants room for what the statement returns, even unread.
        detail::OutputMessage output(core_->outputMetadata());
        return executeOnce(*core_, transaction, values, &output, countRows);
    });
}

// Reads the output buffer without checking that a row came back, so it suits only statements that
// return one.
QList<QVariant> Statement::executeRow(const Params &params)
{
    return run([&](detail::TransactionCore &transaction) {
        core_->prepare(transaction);
        detail::OutputMessage output(core_->outputMetadata());
        executeOnce(*core_, transaction, params, &output, false);
        QList<QVariant> values;
        output.read(values);
        return values;
    });
}

qint64 Statement::execute(const Params &params)
{
    return executeCounting(params, true);
}

void Statement::executeUncounted(const Params &params)
{
    executeCounting(params, false);
}

void Statement::executeUncounted(const RowValues &row)
{
    executeCounting(row, false);
}

data::RecordTable Statement::executeReturning(const Params &params)
{
    return run([&](detail::TransactionCore &transaction) {
        core_->prepare(transaction);
        detail::OutputMessage output(core_->outputMetadata());
        // The count decides between no row and one: 0 leaves a table with fields only, 1 adds the
        // row from the buffer.
        const qint64 changed = executeOnce(*core_, transaction, params, &output, true);
        data::RecordTable table;
        table.fields = output.fields();
        // Firebird fills in nulls when an UPDATE met no row.
        if (changed > 0) {
            QList<QVariant> row;
            output.read(row);
            table.rows.append(row);
        }
        return table;
    });
}

} // namespace redeem::sql
