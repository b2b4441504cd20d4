#pragma once

#include <QtGlobal>

namespace redeem::data {

class RecordSet;

// A remembered record of one record set. It stays valid while other records
// are inserted or deleted and lapses when its own record is deleted or the
// set is re-read or closed.
class Bookmark {
  public:
    Bookmark() = default;
    bool isValid() const { return id_ != 0; }
    friend bool operator==(const Bookmark &, const Bookmark &) = default;

  private:
    friend class RecordSet;
    explicit Bookmark(quint64 id) : id_(id) {}
    quint64 id_ = 0;
};

} // namespace redeem::data
