#include "platform/sql/connection.h"

#include "platform/sql/attach.h"
#include "platform/sql/attachment.h"
#include "platform/sql/statement.h"
#include "platform/sql/transaction_core.h"

namespace redeem::sql {

Connection::Connection(const ConnectionParams &params)
    : attachment_(
          std::make_shared<detail::Attachment>(detail::attach(params, detail::AttachMode::Open), params)),
      params_(params)
{
}

bool Connection::stoppedAnswering() const
{
    return attachment_->closedUnanswered();
}

Connection::~Connection()
{
    attachment_->detach();
}

const std::shared_ptr<detail::TransactionCore> &Connection::reading()
{
    // A kept transaction that ended (rolled back with a lost connection) is
    // started again: the next query then says what became of the connection.
    if (!reading_ || !reading_->isActive())
        reading_ = std::make_shared<detail::TransactionCore>(attachment_, false,
                                                             detail::TransactionCore::Isolation::ReadOnly);
    return reading_;
}

namespace {

// Firebird fills its monitoring tables once per transaction: a query of them
// in the kept transaction would read the same state for ever.
bool readsMonitoring(const QString &sql)
{
    return sql.contains(QStringLiteral("MON$"), Qt::CaseInsensitive);
}

} // namespace

data::RecordTable Connection::query(const QString &sql, const Params &params)
{
    Statement statement(*this, sql);
    if (!readsMonitoring(sql))
        statement.transaction_ = reading();
    return statement.query(params);
}

data::PackedTable Connection::queryPacked(const QString &sql, const Params &params,
                                          const QList<data::FieldDef> &layout,
                                          const std::function<void(const data::PackedTable &)> &fetched)
{
    Statement statement(*this, sql);
    if (!readsMonitoring(sql))
        statement.transaction_ = reading();
    return statement.queryPacked(params, layout, fetched);
}

Cursor Connection::open(const QString &sql, const Params &params)
{
    return Statement(*this, sql).open(params);
}

qint64 Connection::execute(const QString &sql, const Params &params)
{
    return Statement(*this, sql).execute(params);
}

bool Connection::inTransaction() const
{
    return attachment_->hasOpenTransactionBesides(reading_.get());
}

data::RecordTable Connection::executeReturning(const QString &sql, const Params &params)
{
    return Statement(*this, sql).executeReturning(params);
}

} // namespace redeem::sql
