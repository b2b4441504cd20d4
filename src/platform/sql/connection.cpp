/*
 * Owns the link between a database attachment and the statements run on it. Each one-off call
 * builds a temporary Statement on this connection and hands the work to it, while the state
 * questions are answered by the shared Attachment.
 */
#include "platform/sql/connection.h"

#include "platform/sql/attach.h"
#include "platform/sql/attachment.h"
#include "platform/sql/statement.h"

namespace redeem::sql {

// When attaching fails the exception leaves from here and no Connection exists, so its destructor
// never runs.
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
    // Detached explicitly because transactions and statements may share the Attachment: dropping
    // this pointer alone could leave the database open. Whoever still holds it gets an Error from
    // its handle().
    attachment_->detach();
}

data::RecordTable Connection::query(const QString &sql, const Params &params)
{
    return Statement(*this, sql).query(params);
}

data::PackedTable Connection::queryPacked(const QString &sql, const Params &params,
                                          const QList<data::FieldDef> &layout,
                                          const std::function<void(const data::PackedTable &)> &fetched)
{
    return Statement(*this, sql).queryPacked(params, layout, fetched);
}

Cursor Connection::open(const QString &sql, const Params &params)
{
    // The Statement ends with this line, while the Cursor lives on with the caller.
    return Statement(*this, sql).open(params);
}

qint64 Connection::execute(const QString &sql, const Params &params)
{
    return Statement(*this, sql).execute(params);
}

bool Connection::inTransaction() const
{
    return attachment_->hasOpenTransaction();
}

data::RecordTable Connection::executeReturning(const QString &sql, const Params &params)
{
    return Statement(*this, sql).executeReturning(params);
}

} // namespace redeem::sql
