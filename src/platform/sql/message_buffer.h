#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace redeem::sql::detail {

// Whole words that hold a message of `bytes`.
constexpr std::size_t messageWords(unsigned bytes)
{
    return (std::size_t(bytes) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);
}

// The bytes of one Firebird message, aligned for any field type it holds.
class MessageBuffer {
  public:
    void resize(unsigned bytes) { words_.assign(messageWords(bytes), 0); }
    unsigned char *data() { return reinterpret_cast<unsigned char *>(words_.data()); }

  private:
    std::vector<std::uint64_t> words_;
};

// Room for the messages of several rows one after another, each aligned as
// Firebird aligns one; none when made empty.
class MessageRows {
  public:
    MessageRows() = default;
    // Room for as many rows of `messageLength` bytes as `bytes` hold, at
    // least `fewest` and at most `most`.
    MessageRows(unsigned messageLength, std::size_t bytes, std::size_t fewest, std::size_t most)
        : stride_(messageWords(messageLength)),
          words_(stride_ * std::clamp(bytes / (std::max(stride_, std::size_t(1)) * sizeof(std::uint64_t)),
                                      fewest, most))
    {
    }

    bool empty() const { return words_.empty(); }
    std::size_t capacity() const { return empty() ? 0 : words_.size() / stride_; }
    unsigned char *at(std::size_t row)
    {
        return reinterpret_cast<unsigned char *>(words_.data() + row * stride_);
    }

  private:
    std::size_t stride_ = 0;
    std::vector<std::uint64_t> words_;
};

} // namespace redeem::sql::detail
