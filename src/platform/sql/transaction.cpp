/*
 * Ties a transaction's life to a shared core and runs one-off SQL through a Statement built for
 * that single call. Commit, rollback and the active check go straight to the core, so an end
 * reached here holds for whatever else shares it.
 */
#include "platform/sql/transaction.h"

#include "platform/sql/connection.h"
#include "platform/sql/statement.h"
#include "platform/sql/transaction_core.h"

namespace redeem::sql {

// The cast goes by position, so both Isolation enums must list their values in one order: Snapshot
// is 1 in each.
Transaction::Transaction(Connection &connection, LockWait wait, Isolation isolation)
    : core_(std::make_shared<detail::TransactionCore>(
          connection.attachment_, wait == LockWait::None,
          static_cast<detail::TransactionCore::Isolation>(isolation)))
{
}

Transaction::~Transaction()
{
    // Statements and cursors may still share the core: end it here all the same.
    core_->abandon();
}

void Transaction::commit()
{
    core_->commit();
}

void Transaction::rollback()
{
    core_->rollback();
}

bool Transaction::isActive() const
{
    return core_->isActive();
}

data::RecordTable Transaction::query(const QString &sql, const Params &params)
{
    return Statement(*this, sql).query(params);
}

data::PackedTable Transaction::queryPacked(const QString &sql, const Params &params,
                                           const QList<data::FieldDef> &layout)
{
    return Statement(*this, sql).queryPacked(params, layout);
}

// The Statement is gone when this returns, while the cursor lives on with the caller.
Cursor Transaction::open(const QString &sql, const Params &params)
{
    return Statement(*this, sql).open(params);
}

qint64 Transaction::execute(const QString &sql, const Params &params)
{
    return Statement(*this, sql).execute(params);
}

data::RecordTable Transaction::executeReturning(const QString &sql, const Params &params)
{
    return Statement(*this, sql).executeReturning(params);
}

} // namespace redeem::sql
