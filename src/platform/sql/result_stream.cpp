#include "platform/sql/result_stream.h"

#include "platform/sql/message_buffer.h"
#include "platform/sql/statement_core.h"
#include "platform/sql/transaction_core.h"

namespace redeem::sql::detail {
namespace {

// Rows fetched in one turn before they are packed, as many as 16 KB of
// Firebird's messages hold: the engine's fetching and the packing each run
// on with their own code and data at hand instead of taking turns row by row.
constexpr std::size_t turnBytes = 16 * 1024;
constexpr std::size_t mostTurnRows = 64;

Firebird::IMessageMetadata *preparedOutput(StatementCore &statement, TransactionCore &transaction)
{
    statement.prepare(transaction);
    return statement.outputMetadata();
}

} // namespace

ResultStream::ResultStream(StatementCore &statement, TransactionCore &transaction, const Params &params)
    : transaction_(transaction), output_(preparedOutput(statement, transaction))
{
    InputMessage &input = statement.input();
    input.bind(params);
    Firebird::IStatement *handle = statement.handle();
    fb::Status status;
    const AwaitedCall call(*transaction.attachment());
    results_ = fb::Ref<Firebird::IResultSet>(fb::translated([&] {
        return handle->openCursor(status.get(), transaction.handle(), input.metadata(), input.buffer(),
                                  output_.metadata(), 0);
    }));
}

ResultStream::~ResultStream()
{
    try {
        close();
    } catch (const Error &) {
        // A result that cannot be closed goes with its transaction.
    }
}

bool ResultStream::fetch(QList<QVariant> &row)
{
    if (!next())
        return false;
    output_.read(row);
    return true;
}

bool ResultStream::fetch(data::PackedValuesWriter &row)
{
    if (!next())
        return false;
    output_.pack(row);
    return true;
}

void ResultStream::packAll(data::PackedValuesWriter &row, const std::function<void()> &take)
{
    MessageRows turn(output_.length(), turnBytes, 1, mostTurnRows);
    const std::size_t rows = turn.capacity();
    for (;;) {
        std::size_t fetched = 0;
        std::exception_ptr failure;
        try {
            while (fetched < rows && nextInto(turn.at(fetched)))
                ++fetched;
        } catch (...) {
            failure = std::current_exception();
        }
        for (std::size_t at = 0; at < fetched; ++at) {
            output_.pack(row, turn.at(at));
            take();
        }
        if (failure)
            std::rethrow_exception(failure);
        if (fetched < rows)
            return;
    }
}

bool ResultStream::next()
{
    return nextInto(output_.buffer());
}

bool ResultStream::nextInto(unsigned char *message)
{
    if (!results_)
        return false;
    // Once its transaction has ended the result is gone, and Firebird must
    // not be asked for it again.
    transaction_.attachment()->handle();
    transaction_.handle();
    const AwaitedCall call(*transaction_.attachment());
    const int outcome = fb::translated([&] { return results_->fetchNext(fetchStatus_.get(), message); });
    if (outcome != Firebird::IStatus::RESULT_OK) {
        close();
        return false;
    }
    return true;
}

void ResultStream::close()
{
    if (!results_)
        return;
    if (!transaction_.isActive()) {
        results_.reset();
        return;
    }
    fb::Status status;
    const AwaitedCall call(*transaction_.attachment());
    fb::translated([&] { results_->close(status.get()); });
    results_.forget();
}

} // namespace redeem::sql::detail
