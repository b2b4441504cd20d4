#include "platform/sql/taking_thread.h"

#include <algorithm>

namespace redeem::sql::detail {
namespace {

// Rows handed on at a time: the first batches small, so that the taking
// starts at once, then as many as 32 KB of messages hold, enough that
// handing on costs nothing beside fetching them.
constexpr std::size_t firstBatchRows = 16;
constexpr std::size_t batchBytes = 32 * 1024;
constexpr std::size_t mostBatchRows = 256;
// Batches handed on and not yet taken, at most: a taker slower than the
// engine must not have the whole result waiting in Firebird's wider form.
constexpr std::size_t batchesAhead = 8;

} // namespace

TakingThread::TakingThread(std::function<void(const unsigned char *message)> take, unsigned messageLength)
    : take_(std::move(take)), messageLength_(messageLength), taker_([this] { takeAll(); })
{
}

TakingThread::~TakingThread()
{
    if (!taker_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
    taker_.join();
}

unsigned char *TakingThread::room()
{
    if (filling_.messages.empty() || filling_.rows == fillingRows_) {
        handOn();
        if (filling_.messages.empty())
            return nullptr;
    }
    return filling_.messages.at(filling_.rows);
}

void TakingThread::handOn()
{
    std::unique_lock lock(mutex_);
    if (filling_.rows > 0) {
        changed_.wait(lock, [this] { return stopped_ || waiting_.size() < batchesAhead; });
        if (stopped_) {
            filling_ = Batch();
            return;
        }
        waiting_.push_back(std::move(filling_));
        lock.unlock();
        changed_.notify_all();
        lock.lock();
    }
    if (stopped_) {
        filling_ = Batch();
        return;
    }
    if (free_.empty()) {
        filling_ = Batch();
        filling_.messages = MessageRows(messageLength_, batchBytes, firstBatchRows, mostBatchRows);
    } else {
        filling_ = std::move(free_.back());
        free_.pop_back();
    }
    filling_.rows = 0;
    fillingRows_ =
        fillingRows_ == 0 ? firstBatchRows : std::min(2 * fillingRows_, filling_.messages.capacity());
}

void TakingThread::finish()
{
    {
        const std::lock_guard lock(mutex_);
        if (filling_.rows > 0 && !stopped_)
            waiting_.push_back(std::move(filling_));
        filling_ = Batch();
        finished_ = true;
    }
    changed_.notify_all();
    taker_.join();
    if (failure_)
        std::rethrow_exception(failure_);
}

void TakingThread::takeAll()
{
    for (;;) {
        Batch batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopped_ || finished_ || !waiting_.empty(); });
            if (stopped_ || waiting_.empty())
                return;
            batch = std::move(waiting_.front());
            waiting_.pop_front();
        }
        changed_.notify_all();
        try {
            for (std::size_t row = 0; row < batch.rows; ++row)
                take_(batch.messages.at(row));
        } catch (...) {
            {
                const std::lock_guard lock(mutex_);
                failure_ = std::current_exception();
                stopped_ = true;
            }
            changed_.notify_all();
            return;
        }
        batch.rows = 0;
        const std::lock_guard lock(mutex_);
        free_.push_back(std::move(batch));
    }
}

} // namespace redeem::sql::detail
