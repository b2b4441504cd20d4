#include "platform/sql/answer_watch.h"

namespace redeem::sql::detail {
namespace {

constexpr std::chrono::milliseconds lookEvery{500};

std::int64_t now() noexcept
{
    // Never 0, which stands for no call running.
    return std::chrono::steady_clock::now().time_since_epoch().count() | 1;
}

} // namespace

AnswerWatch::AnswerWatch(Firebird::IAttachment *attachment, std::chrono::milliseconds bound)
    : attachment_(attachment), bound_(bound)
{
    // Held until the thread has ended, so that a detach that frees the
    // attachment meanwhile cannot leave the thread a dangling one.
    attachment_->addRef();
    thread_ = std::thread([this] { run(); });
}

AnswerWatch::~AnswerWatch()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    attachment_->release();
}

void AnswerWatch::callStarted() noexcept
{
    startedAt_.store(now(), std::memory_order_release);
}

void AnswerWatch::callEnded() noexcept
{
    startedAt_.store(0, std::memory_order_release);
}

void AnswerWatch::run()
{
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, lookEvery, [this] { return stopping_; })) {
        const std::int64_t started = startedAt_.load(std::memory_order_acquire);
        if (started == 0 || closed_.load(std::memory_order_relaxed))
            continue;
        const auto waited = std::chrono::steady_clock::duration(now() - started);
        if (waited < bound_)
            continue;
        closed_.store(true, std::memory_order_release);
        // Closing the socket from here makes the waiting call fail as on a
        // broken connection; Firebird's client allows it beside a call.
        try {
            fb::Status status;
            attachment_->cancelOperation(status.get(), fb_cancel_abort);
        } catch (const Firebird::FbException &) {
            // The connection is going anyway.
        }
    }
}

} // namespace redeem::sql::detail
