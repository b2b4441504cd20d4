/*
 * Turns a statement's text into Big5 once, at construction, and prepares it on the first call of
 * prepare(). That call also builds the parameter buffer and the output metadata, which later runs
 * reuse.
 */
#include "platform/sql/statement_core.h"

#include "platform/sql/transaction_core.h"
#include "platform/text/big5.h"

namespace redeem::sql::detail {
namespace {

// In dialect 3 double quotes enclose names, which toPositional() copies untouched.
constexpr unsigned sqlDialect = 3;

} // namespace

// `text_` is encoded from `sql_`, so `sql_` must stay declared before it.
StatementCore::StatementCore(std::shared_ptr<Attachment> attachment, const QString &sql)
    : attachment_(std::move(attachment)), sql_(toPositional(sql)),
      // The text may carry literals the program made; they travel as Big5 too.
      text_(big5::encode(sql_.text, QStringLiteral("statement text")))
{
}

StatementCore::StatementCore(std::shared_ptr<Attachment> attachment, PositionalSql sql)
    : attachment_(std::move(attachment)), sql_(std::move(sql)),
      text_(big5::encode(sql_.text, QStringLiteral("statement text")))
{
}

void StatementCore::prepare(TransactionCore &transaction)
{
    Firebird::IAttachment *attachment = attachment_->handle();
    if (statement_)
        return;
    fb::Status status;
    const AwaitedCall call(*attachment_);
    fb::translated([&] {
        // The length counts Big5 bytes, not the characters of `sql_.text`.
        fb::Ref<Firebird::IStatement> statement(attachment->prepare(
            status.get(), transaction.handle(), static_cast<unsigned>(text_.size()), text_.constData(),
            sqlDialect, Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        const fb::Ref<Firebird::IMessageMetadata> input(statement->getInputMetadata(status.get()));
        input_.emplace(input.get(), sql_.names);
        output_ = fb::Ref<Firebird::IMessageMetadata>(statement->getOutputMetadata(status.get()));
        outputCount_ = output_->getCount(status.get());
        // Set last, because it marks the statement as prepared: if a step above throws, it stays
        // empty and the next call starts over.
        statement_ = std::move(statement);
    });
}

// The attachment's handle is requested for the call itself; its result is not used.
Firebird::IStatement *StatementCore::handle() const
{
    attachment_->handle();
    return statement_.get();
}

} // namespace redeem::sql::detail
