#pragma once

#include "platform/sql/attachment.h"

#include <memory>

namespace redeem::sql::detail {

// One Firebird transaction: read committed, record versions, waiting on
// locks up to the connection's lock timeout. It registers with its
// attachment while open and is rolled back when dropped uncommitted.
class TransactionCore {
  public:
    // As Transaction::Isolation, in the same order.
    enum class Isolation { ReadCommitted, Snapshot, ReadCommittedWaiting };

    // `noWait` refuses a held row at once instead of waiting for it.
    explicit TransactionCore(std::shared_ptr<Attachment> attachment, bool noWait = false,
                             Isolation isolation = Isolation::ReadCommitted);
    ~TransactionCore();
    TransactionCore(const TransactionCore &) = delete;
    TransactionCore &operator=(const TransactionCore &) = delete;

    bool isActive() const { return static_cast<bool>(handle_); }
    // The open transaction; an Error once it has ended.
    Firebird::ITransaction *handle() const;
    const std::shared_ptr<Attachment> &attachment() const { return attachment_; }

    void commit();
    void rollback();
    // Rolls back without raising, for destructors and for a detach.
    void abandon() noexcept;

  private:
    void ended();

    std::shared_ptr<Attachment> attachment_;
    fb::Ref<Firebird::ITransaction> handle_;
};

} // namespace redeem::sql::detail
