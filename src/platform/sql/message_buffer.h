#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace redeem::sql::detail {

// Whole words that hold a message of `bytes`: messages laid one after
// another that far apart each start aligned as Firebird aligns one.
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

} // namespace redeem::sql::detail
