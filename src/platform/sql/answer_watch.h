#pragma once

#include "platform/sql/firebird_api.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace redeem::sql::detail {

// Ends a call to a server that has stopped answering. A link that drops
// packets, or a relay that stops forwarding them, leaves the client waiting
// on a socket that neither answers nor closes, for as long as TCP itself
// keeps trying. Each call to the server marks when it began; a thread of
// the attachment's own looks twice a second and closes the attachment's
// connection once a call has waited longer than the bound, so that the call
// fails as on a broken connection. Unused for the embedded engine, which has
// no link to lose.
class AnswerWatch {
  public:
    // Watches `attachment` (which must outlive the watch) with `bound`.
    AnswerWatch(Firebird::IAttachment *attachment, std::chrono::milliseconds bound);
    ~AnswerWatch();
    AnswerWatch(const AnswerWatch &) = delete;
    AnswerWatch &operator=(const AnswerWatch &) = delete;

    void callStarted() noexcept;
    void callEnded() noexcept;
    // Whether the watch closed the connection: the server stopped answering.
    bool closedUnanswered() const noexcept { return closed_.load(std::memory_order_acquire); }
    std::chrono::milliseconds bound() const { return bound_; }

  private:
    void run();

    Firebird::IAttachment *attachment_;
    const std::chrono::milliseconds bound_;
    // When the running call began, in steady-clock ticks; 0 when none runs.
    std::atomic<std::int64_t> startedAt_{0};
    std::atomic<bool> closed_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace redeem::sql::detail
