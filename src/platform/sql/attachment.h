#pragma once

#include "platform/sql/answer_watch.h"
#include "platform/sql/connection_params.h"
#include "platform/sql/firebird_api.h"

#include <QList>
#include <QString>

#include <memory>

namespace redeem::sql::detail {

class TransactionCore;

// One attachment, shared by its connection and by the transactions and
// statements made on it, so that they can tell when it is gone and so that
// detaching can first roll back what is still open.
class Attachment {
  public:
    Attachment(Firebird::IAttachment *handle, const ConnectionParams &params);
    ~Attachment();
    Attachment(const Attachment &) = delete;
    Attachment &operator=(const Attachment &) = delete;

    // The live attachment; an Error once it is detached.
    Firebird::IAttachment *handle() const;
    const QString &database() const { return database_; }
    int lockTimeoutSeconds() const { return lockTimeoutSeconds_; }

    // Marks a call to the server, so that one left unanswered past the
    // connection's bound is ended; see AnswerWatch.
    void callStarted() noexcept
    {
        if (watch_)
            watch_->callStarted();
    }
    void callEnded() noexcept
    {
        if (watch_)
            watch_->callEnded();
    }
    // Whether the connection was closed because the server stopped answering.
    bool closedUnanswered() const noexcept { return watch_ && watch_->closedUnanswered(); }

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
    std::unique_ptr<AnswerWatch> watch_;
};

// One call to the server, watched for an answer while it lasts.
class AwaitedCall {
  public:
    explicit AwaitedCall(Attachment &attachment) noexcept : attachment_(attachment)
    {
        attachment_.callStarted();
    }
    ~AwaitedCall() { attachment_.callEnded(); }
    AwaitedCall(const AwaitedCall &) = delete;
    AwaitedCall &operator=(const AwaitedCall &) = delete;

  private:
    Attachment &attachment_;
};

} // namespace redeem::sql::detail
