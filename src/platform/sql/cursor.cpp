/*
 * Walks a query's rows while shared ownership keeps the statement and transaction alive. On each
 * way out (past the last row, close(), a failed fetch, destruction) the result stream goes first
 * and the transaction ends after it. Only a transaction the cursor owns is committed or abandoned
 * here; one passed in stays the caller's.
 */
#include "platform/sql/cursor.h"

#include "platform/sql/result_stream.h"
#include "platform/sql/statement_core.h"
#include "platform/sql/transaction_core.h"

namespace redeem::sql {

Cursor::Cursor(std::shared_ptr<detail::StatementCore> statement,
               std::shared_ptr<detail::TransactionCore> transaction, bool ownsTransaction,
               const Params &params)
    : statement_(std::move(statement)), transaction_(std::move(transaction)),
      ownsTransaction_(ownsTransaction)
{
    stream_ = std::make_unique<detail::ResultStream>(*statement_, *transaction_, params);
    fields_ = stream_->fields();
}

Cursor::~Cursor()
{
    stream_.reset();
    if (ownsTransaction_ && transaction_ && transaction_->isActive()) {
        try {
            transaction_->commit();
        } catch (const Error &) {
            // A destructor must not throw, so a commit that fails here goes unreported; close()
            // lets the same failure reach the caller.
            transaction_->abandon();
        }
    }
}

Cursor::Cursor(Cursor &&) noexcept = default;

bool Cursor::next()
{
    try {
        if (stream_ && stream_->fetch(row_))
            return true;
    } catch (const Error &) {
        stream_.reset();
        if (ownsTransaction_ && transaction_)
            transaction_->abandon();
        throw;
    }
    close();
    return false;
}

void Cursor::close()
{
    stream_.reset();
    row_.clear();
    if (ownsTransaction_ && transaction_ && transaction_->isActive())
        transaction_->commit();
}

} // namespace redeem::sql
