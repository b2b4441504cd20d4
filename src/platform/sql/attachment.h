#pragma once

#include "platform/sql/firebird_api.h"

#include <QList>
#include <QString>

namespace redeem::sql::detail {

class TransactionCore;

// One attachment, shared by its connection and by the transactions and
// statements made on it, so that they can tell when it is gone and so that
// detaching can first roll back what is still open.
class Attachment {
  public:
    Attachment(Firebird::IAttachment *handle, const QString &database, int lockTimeoutSeconds);
    ~Attachment();
    Attachment(const Attachment &) = delete;
    Attachment &operator=(const Attachment &) = delete;

    // The live attachment; an Error once it is detached.
    Firebird::IAttachment *handle() const;
    const QString &database() const { return database_; }
    int lockTimeoutSeconds() const { return lockTimeoutSeconds_; }

    void enlist(TransactionCore *transaction) { open_.append(transaction); }
    void delist(TransactionCore *transaction) { open_.removeOne(transaction); }
    bool hasOpenTransaction() const { return !open_.isEmpty(); }

    // Rolls back every open transaction, then detaches. Never raises: it runs
    // when a connection is destroyed.
    void detach() noexcept;

  private:
    fb::Ref<Firebird::IAttachment> handle_;
    QString database_;
    int lockTimeoutSeconds_;
    QList<TransactionCore *> open_;
};

} // namespace redeem::sql::detail
