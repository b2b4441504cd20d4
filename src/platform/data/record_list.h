#pragma once

#include "platform/data/packed_values.h"

#include <QtGlobal>

#include <deque>

namespace redeem::data {

// The records of a record set in their order. A record known by its key
// alone takes nothing but its keyed id (see keyed_id.h), 8 bytes; every
// other record lies apart and its place says where. A set over a million
// documents nobody has looked at so holds 8 bytes for each.
class RecordList {
  public:
    // Kept small: a set may hold a million of them.
    struct Record {
        quint64 id = 0;
        PackedValues values;
    };
    // In pieces, so that a million places never need one block of memory,
    // nor that block and its copy at once while they grow.
    using Records = std::deque<Record>;

    RecordList() = default;
    explicit RecordList(Records records);

    int size() const { return int(places_.size()); }
    bool empty() const { return places_.empty(); }
    void clear();

    // The record at `row`; one known by key alone is given a record of its
    // own first, its values still unread.
    Record &operator[](int row);
    quint64 idAt(int row) const;
    // Whether the record at `row` is known by key alone, its values unread.
    bool unread(int row) const;

    void insert(int row, Record record);
    void erase(int row);
    void append(Record record);
    void appendKey(quint64 keyedId);
    // Every record of `more` after these.
    void append(RecordList &&more);

  private:
    // A keyed id, or the position of the record in `apart_` (below the mark).
    std::deque<quint64> places_;
    // Removed records stay here until the list is cleared or replaced.
    Records apart_;
};

} // namespace redeem::data
