#include "platform/sql/attachment.h"

#include "platform/sql/database_files.h"
#include "platform/sql/transaction_core.h"

#include <algorithm>

namespace redeem::sql::detail {

namespace {

// A call may wait for a lock as long as the connection lets it; only beyond
// that does silence mean the server is out of reach.
std::unique_ptr<AnswerWatch> watchFor(Firebird::IAttachment *handle, const ConnectionParams &params)
{
    if (params.answerTimeoutSeconds <= 0 || !isServerAddress(params.database))
        return nullptr;
    const int seconds = params.answerTimeoutSeconds + std::max(params.lockTimeoutSeconds, 0);
    return std::make_unique<AnswerWatch>(handle, std::chrono::seconds(seconds));
}

} // namespace

Attachment::Attachment(Firebird::IAttachment *handle, const ConnectionParams &params)
    : handle_(handle), database_(params.database), lockTimeoutSeconds_(params.lockTimeoutSeconds),
      watch_(watchFor(handle, params))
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
        callStarted();
        handle_->detach(status.get());
        callEnded();
        handle_.forget();
    } catch (const Firebird::FbException &) {
        callEnded();
        handle_.reset();
    }
    watch_.reset();
}

} // namespace redeem::sql::detail
