/*
 * Keeps the order of records apart from the records themselves: a place holds either a keyed id or
 * a position in `apart_`. Inserting and erasing shift places alone, and new records go to the end
 * of `apart_`, so positions held elsewhere stay valid until clear().
 */
#include "platform/data/record_list.h"

#include "platform/data/keyed_id.h"

namespace redeem::data {

RecordList::RecordList(Records records) : apart_(std::move(records))
{
    for (std::size_t at = 0; at < apart_.size(); ++at)
        places_.push_back(at);
}

void RecordList::clear()
{
    places_.clear();
    apart_.clear();
}

RecordList::Record &RecordList::operator[](int row)
{
    quint64 &place = places_[std::size_t(row)];
    if (keyed_id::isKeyed(place)) {
        // The key becomes the new record's id before the position overwrites it.
        apart_.push_back(Record{place, {}});
        place = apart_.size() - 1;
    }
    return apart_[place];
}

quint64 RecordList::idAt(int row) const
{
    const quint64 place = places_[std::size_t(row)];
    return keyed_id::isKeyed(place) ? place : apart_[place].id;
}

bool RecordList::unread(int row) const
{
    const quint64 place = places_[std::size_t(row)];
    if (keyed_id::isKeyed(place))
        return true;
    const Record &record = apart_[place];
    // A block of nothing but nulls already counts as read.
    return keyed_id::isKeyed(record.id) && record.values.empty();
}

void RecordList::insert(int row, Record record)
{
    apart_.push_back(std::move(record));
    places_.insert(places_.begin() + row, apart_.size() - 1);
}

void RecordList::erase(int row)
{
    places_.erase(places_.begin() + row);
}

void RecordList::append(Record record)
{
    apart_.push_back(std::move(record));
    places_.push_back(apart_.size() - 1);
}

void RecordList::appendKey(quint64 keyedId)
{
    places_.push_back(keyedId);
}

void RecordList::append(RecordList &&more)
{
    // Positions in more.apart_ mean nothing here, so its records are moved over and given new
    // ones.
    for (const quint64 place : more.places_) {
        if (keyed_id::isKeyed(place))
            appendKey(place);
        else
            append(std::move(more.apart_[place]));
    }
    more.clear();
}

} // namespace redeem::data
