#pragma once

#include <cstdint>
#include <vector>

namespace redeem::sql::detail {

// The bytes of one Firebird message, aligned for any field type it holds.
class MessageBuffer {
  public:
    void resize(unsigned bytes)
    {
        words_.assign((bytes + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
    }
    unsigned char *data() { return reinterpret_cast<unsigned char *>(words_.data()); }

  private:
    std::vector<std::uint64_t> words_;
};

} // namespace redeem::sql::detail
