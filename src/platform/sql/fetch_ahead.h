#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace redeem::sql::detail {

// Fetches the rest of a long result on a thread of its own, a batch of rows
// at a time, while the caller works on the rows fetched before: the engine's
// fetching and the program's reading of rows then take their time side by
// side instead of one after the other. The caller must make no other call
// on the attachment until next() has returned null or the object is gone.
class FetchAhead {
  public:
    // `fetchInto` fetches the next row's message into the bytes it is given
    // and says whether there was one; it runs on the fetching thread only.
    FetchAhead(std::function<bool(unsigned char *message)> fetchInto, unsigned messageLength);
    // Stops the fetching thread after the batch it is fetching.
    ~FetchAhead();
    FetchAhead(const FetchAhead &) = delete;
    FetchAhead &operator=(const FetchAhead &) = delete;

    // The next row's message, aligned as Firebird aligns one; null after the
    // last. Rethrows what fetching met, after the rows fetched before it.
    const unsigned char *next();

  private:
    struct Batch {
        std::vector<std::uint64_t> words;
        std::size_t rows = 0;
    };

    void fetchAll();
    Batch freeBatch();

    const std::function<bool(unsigned char *)> fetchInto_;
    // Bytes from one row's message to the next: whole words, so that each
    // message starts aligned.
    const std::size_t stride_;
    // Rows a batch holds.
    const std::size_t batchRows_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> fetched_;
    std::vector<Batch> free_;
    bool finished_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;

    // Read by the caller only.
    Batch reading_;
    std::size_t read_ = 0;

    std::thread fetcher_;
};

} // namespace redeem::sql::detail
