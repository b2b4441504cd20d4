#include "platform/sql/fetch_ahead.h"

#include <algorithm>

namespace redeem::sql::detail {
namespace {

// Rows handed over at a time: the first batches small, so that the reader
// starts at once, then as many as 32 KB of messages hold, enough that
// handing over costs nothing beside fetching them.
constexpr std::size_t firstBatchRows = 16;
constexpr std::size_t batchBytes = 32 * 1024;
constexpr std::size_t mostBatchRows = 256;
// Batches fetched and not yet read, at most: a reader slower than the
// engine must not have the whole result waiting in Firebird's wider form.
constexpr std::size_t batchesAhead = 8;

} // namespace

FetchAhead::FetchAhead(std::function<bool(unsigned char *message)> fetchInto, unsigned messageLength)
    : fetchInto_(std::move(fetchInto)),
      stride_((std::size_t(messageLength) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t)),
      batchRows_(std::clamp(batchBytes / (stride_ * sizeof(std::uint64_t) + 1), firstBatchRows, mostBatchRows)),
      fetcher_([this] { fetchAll(); })
{
}

FetchAhead::~FetchAhead()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    fetcher_.join();
}

FetchAhead::Batch FetchAhead::freeBatch()
{
    const std::lock_guard lock(mutex_);
    if (free_.empty()) {
        Batch batch;
        batch.words.resize(stride_ * batchRows_);
        return batch;
    }
    Batch batch = std::move(free_.back());
    free_.pop_back();
    return batch;
}

void FetchAhead::fetchAll()
{
    bool more = true;
    for (std::size_t rows = firstBatchRows; more; rows = std::min(2 * rows, batchRows_)) {
        Batch batch = freeBatch();
        batch.rows = 0;
        std::exception_ptr failure;
        try {
            while (batch.rows < rows &&
                   (more = fetchInto_(reinterpret_cast<unsigned char *>(batch.words.data() +
                                                                         batch.rows * stride_))))
                ++batch.rows;
        } catch (...) {
            failure = std::current_exception();
            more = false;
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || fetched_.size() < batchesAhead; });
        if (stopping_)
            return;
        fetched_.push_back(std::move(batch));
        finished_ = !more;
        failure_ = failure;
        lock.unlock();
        changed_.notify_all();
    }
}

const unsigned char *FetchAhead::next()
{
    while (read_ == reading_.rows) {
        std::unique_lock lock(mutex_);
        if (!reading_.words.empty())
            free_.push_back(std::move(reading_));
        reading_ = Batch();
        read_ = 0;
        changed_.wait(lock, [this] { return !fetched_.empty() || finished_; });
        if (fetched_.empty()) {
            if (failure_)
                std::rethrow_exception(failure_);
            return nullptr;
        }
        reading_ = std::move(fetched_.front());
        fetched_.pop_front();
        lock.unlock();
        changed_.notify_all();
    }
    return reinterpret_cast<const unsigned char *>(reading_.words.data() + read_++ * stride_);
}

} // namespace redeem::sql::detail
