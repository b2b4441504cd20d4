#include "platform/sql/attachment.h"

#include "platform/sql/transaction_core.h"

namespace redeem::sql::detail {

Attachment::Attachment(Firebird::IAttachment *handle, const QString &database, int lockTimeoutSeconds)
    : handle_(handle), database_(database), lockTimeoutSeconds_(lockTimeoutSeconds)
{
}

Attachment::~Attachment()
{
    detach();
}

Firebird::IAttachment *Attachment::handle() const
{
    if (!handle_)
        throw Error(QStringLiteral("The connection to the database \"%1\" is closed.").arg(database_));
    return handle_.get();
}

void Attachment::detach() noexcept
{
    if (!handle_)
        return;
    // Firebird refuses to detach while transactions are open, and a refused
    // detach leaves the attachment unusable.
    while (!open_.isEmpty())
        open_.first()->abandon();
    try {
        fb::Status status;
        handle_->detach(status.get());
        handle_.forget();
    } catch (const Firebird::FbException &) {
        handle_.reset();
    }
}

} // namespace redeem::sql::detail
