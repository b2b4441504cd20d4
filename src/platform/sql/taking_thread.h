#pragma once

#include "platform/sql/message_buffer.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace redeem::sql::detail {

// Takes the rows of a long result on a thread of its own, a batch at a
// time, while the caller's thread goes on fetching the next ones: the
// engine's fetching and the program's work on each row then take their
// time side by side. The engine stays on the caller's thread, where the
// attachment was used before and is used after, with its memory at hand.
class TakingThread {
  public:
    // `take` is given each row's message in turn, on the taking thread; what
    // it raises stops the taking, and room() says so at the next batch.
    TakingThread(std::function<void(const unsigned char *message)> take, unsigned messageLength);
    // Stops the taking thread after the batch it is taking.
    ~TakingThread();
    TakingThread(const TakingThread &) = delete;
    TakingThread &operator=(const TakingThread &) = delete;

    // Room for the next row's message, aligned as Firebird aligns one; null
    // once the taking has stopped. The row is handed on by added().
    unsigned char *room();
    void added() { ++filling_.rows; }
    // Hands on the rows added and waits until they are taken; rethrows what
    // taking raised.
    void finish();

  private:
    struct Batch {
        MessageRows messages;
        std::size_t rows = 0;
    };

    void takeAll();
    // Hands on the batch being filled, when it holds any row.
    void handOn();

    const std::function<void(const unsigned char *)> take_;
    const unsigned messageLength_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> waiting_;
    std::vector<Batch> free_;
    bool finished_ = false;
    bool stopped_ = false;
    std::exception_ptr failure_;

    // Used by the caller's thread only.
    Batch filling_;
    std::size_t fillingRows_ = 0;

    std::thread taker_;
};

} // namespace redeem::sql::detail
