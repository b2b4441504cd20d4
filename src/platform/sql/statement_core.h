#pragma once

#include "platform/sql/attachment.h"
#include "platform/sql/input_message.h"
#include "platform/sql/positional_sql.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace redeem::sql::detail {

class TransactionCore;

// One statement of an attachment, prepared on its first run and kept
// prepared for the next ones, with its parameter buffer.
class StatementCore {
  public:
    StatementCore(std::shared_ptr<Attachment> attachment, const QString &sql);
    StatementCore(std::shared_ptr<Attachment> attachment, PositionalSql sql);

    const std::shared_ptr<Attachment> &attachment() const { return attachment_; }
    // Prepares within `transaction` unless already prepared.
    void prepare(TransactionCore &transaction);

    // The calls below need a prepared statement.
    Firebird::IStatement *handle() const;
    InputMessage &input() { return *input_; }
    Firebird::IMessageMetadata *outputMetadata() const { return output_.get(); }
    bool hasOutput() const { return outputCount_ > 0; }
    // A status for running the statement, kept from one run to the next:
    // Firebird clears it at each call, and getting one anew costs a long
    // insert loop more than its binding does.
    Firebird::ThrowStatusWrapper *runStatus() { return runStatus_.get(); }

  private:
    std::shared_ptr<Attachment> attachment_;
    PositionalSql sql_;
    QByteArray text_;
    fb::Ref<Firebird::IStatement> statement_;
    std::optional<InputMessage> input_;
    fb::Ref<Firebird::IMessageMetadata> output_;
    unsigned outputCount_ = 0;
    fb::Status runStatus_;
};

} // namespace redeem::sql::detail
