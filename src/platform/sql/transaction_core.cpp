/*
 * Opens a Firebird transaction with options built from the isolation and the lock wait, and holds
 * its handle until it ends. A core enlists with its attachment only once the start has succeeded,
 * and it gives up the handle before it delists. Ending twice raises through handle() in commit and
 * rollback, whereas abandon does nothing the second time, so the destructor can call it after any
 * of them.
 */
#include "platform/sql/transaction_core.h"

namespace redeem::sql::detail {
namespace {

Firebird::ITransaction *start(Attachment &attachment, bool noWait, TransactionCore::Isolation isolation)
{
    Firebird::IAttachment *handle = attachment.handle();
    return fb::translated([&] {
        fb::ParameterBlock tpb(Firebird::IXpbBuilder::TPB);
        switch (isolation) {
        case TransactionCore::Isolation::ReadCommitted:
            tpb.addTag(isc_tpb_read_committed);
            tpb.addTag(isc_tpb_rec_version);
            break;
        case TransactionCore::Isolation::Snapshot:
            tpb.addTag(isc_tpb_concurrency);
            break;
        case TransactionCore::Isolation::ReadCommittedWaiting:
            tpb.addTag(isc_tpb_read_committed);
            tpb.addTag(isc_tpb_no_rec_version);
            break;
        }
        tpb.addTag(isc_tpb_write);
        // A timeout of 0 refuses a held row at once, 10 waits up to ten seconds, and a negative
        // one waits without a limit, since no lock timeout is then sent.
        const int timeout = noWait ? 0 : attachment.lockTimeoutSeconds();
        if (timeout == 0) {
            tpb.addTag(isc_tpb_nowait);
        } else {
            tpb.addTag(isc_tpb_wait);
            if (timeout > 0)
                tpb.addInt(isc_tpb_lock_timeout, timeout);
        }
        fb::Status status;
        const AwaitedCall call(attachment);
        return handle->startTransaction(status.get(), tpb.length(), tpb.buffer());
    });
}

} // namespace

// attachment_ is declared before handle_ and so is set first; start() must use the member, as the
// parameter has been moved from by then.
TransactionCore::TransactionCore(std::shared_ptr<Attachment> attachment, bool noWait, Isolation isolation)
    : attachment_(std::move(attachment)), handle_(start(*attachment_, noWait, isolation))
{
    attachment_->enlist(this);
}

TransactionCore::~TransactionCore()
{
    abandon();
}

Firebird::ITransaction *TransactionCore::handle() const
{
    if (!handle_)
        throw Error(QStringLiteral("The transaction has already ended."));
    return handle_.get();
}

void TransactionCore::commit()
{
    Firebird::ITransaction *transaction = handle();
    fb::Status status;
    const AwaitedCall call(*attachment_);
    fb::translated([&] { transaction->commit(status.get()); });
    // A successful commit has already released the interface, so the pointer is forgotten, not
    // released again. If commit raises, this is not reached: the transaction stays active and
    // enlisted, and can still be rolled back.
    handle_.forget();
    ended();
}

void TransactionCore::rollback()
{
    Firebird::ITransaction *transaction = handle();
    fb::Status status;
    const AwaitedCall call(*attachment_);
    fb::translated([&] { transaction->rollback(status.get()); });
    handle_.forget();
    ended();
}

void TransactionCore::abandon() noexcept
{
    if (!handle_)
        return;
    try {
        fb::Status status;
        const AwaitedCall call(*attachment_);
        handle_->rollback(status.get());
        handle_.forget();
    } catch (const Firebird::FbException &) {
        // After a failed rollback the reference is still held here, so it is dropped by reset()
        // and the core delists all the same.
        handle_.reset();
    }
    ended();
}

void TransactionCore::ended()
{
    attachment_->delist(this);
}

} // namespace redeem::sql::detail
