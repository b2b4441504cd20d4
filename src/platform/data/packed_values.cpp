/*
 * Keeps one record's values as a run of tagged fields in a single block and reads them back as
 * QVariants or raw Big5 bytes. PackedValuesWriter gathers fields in its buffer until take() puts
 * them behind a size header, on the heap or in an arena. There is no index: skip() steps from tag
 * to tag, so finding a field means walking those before it, and PackedFields notes the starts once
 * for repeated lookups. Views and starts point into the block and last no longer than it does.
 */
#include "platform/data/packed_values.h"

#include "platform/data/field_value.h"
#include "platform/text/big5.h"
#include "platform/text/big5_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace redeem::data {
namespace {

using namespace packed;

using Header = quint32;
// The bit shares the header with the size, which leaves 31 bits for a record's bytes; end() masks
// it off.
constexpr Header borrowedBlock = 0x80000000u;
// Pieces of an arena: large enough that the allocator maps them apart and
// gives them back whole.
constexpr std::size_t arenaPiece = 256 * 1024;

// Lengths are 7 bits a byte, the last byte without the high bit.
const char *readLength(const char *at, std::size_t &size)
{
    // Low bits come first: the bytes AC 02 give 0x2c plus 2 << 7, which is 44 + 256 = 300.
    size = 0;
    int shift = 0;
    unsigned char byte = 0;
    do {
        byte = static_cast<unsigned char>(*at++);
        size |= std::size_t(byte & 0x7f) << shift;
        shift += 7;
    } while (byte & 0x80);
    return at;
}

// The end of the field that starts at `at`.
const char *skip(const char *at)
{
    const auto tag = static_cast<unsigned char>(*at++);
    // Tested before the switch because the low seven bits hold a length: tag 0x83 means three
    // bytes of text follow.
    if (tag & ShortBig5)
        return at + (tag & 0x7f);
    std::size_t size = 0;
    switch (tag) {
    case Float:
    case Integer:
        return at + 8;
    case Big5:
        at = readLength(at, size);
        return at + size;
    case Utf16:
        at = readLength(at, size);
        return at + 2 * size;
    case WholeFloat:
        return readLength(at, size);
    default:
        return at;
    }
}

// Undoes packed::zigzag, the sign being in the lowest bit: 0, 1, 2, 3 come back as 0, -1, 1, -2.
double unzigzag(std::size_t value)
{
    return double(qint64(value >> 1) ^ -qint64(value & 1));
}

QString big5Text(const char *bytes, std::size_t size)
{
    // One decoder per thread: opening one per value would cost more than
    // the value.
    thread_local big5::ValueReader reader;
    return reader.read(bytes, qsizetype(size));
}

QVariant decode(const char *at)
{
    const auto tag = static_cast<unsigned char>(*at++);
    if (tag & ShortBig5)
        return big5Text(at, tag & 0x7f);
    std::size_t size = 0;
    switch (tag) {
    case Float: {
        double value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    case Integer: {
        qint64 value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    case WholeFloat:
        readLength(at, size);
        return unzigzag(size);
    case Big5:
        at = readLength(at, size);
        return big5Text(at, size);
    case Utf16: {
        at = readLength(at, size);
        QString text(qsizetype(size), Qt::Uninitialized);
        std::memcpy(text.data(), at, 2 * size);
        return text;
    }
    case NullText:
        return QString();
    default:
        return {};
    }
}

// A field past the last one written counts as null. NullText does not: it decodes to a valid
// QVariant holding a null QString.
bool nullAt(const char *at)
{
    return !at || static_cast<unsigned char>(*at) == Null;
}

// Gives a view into the block, without decoding. Text kept as Utf16 has no Big5 bytes and yields
// nothing, as do numbers and nulls.
std::optional<std::string_view> big5At(const char *at)
{
    if (!at)
        return std::nullopt;
    const auto tag = static_cast<unsigned char>(*at++);
    if (tag & ShortBig5)
        return std::string_view(at, tag & 0x7f);
    if (tag != Big5)
        return std::nullopt;
    std::size_t size = 0;
    at = readLength(at, size);
    return std::string_view(at, size);
}

} // namespace

PackedValues::~PackedValues()
{
    release();
}

bool PackedValues::borrowed() const
{
    // Arena blocks follow one another without padding, so the header may lie at any address and is
    // copied out rather than read in place.
    Header size;
    return block_ && (std::memcpy(&size, block_, sizeof size), size & borrowedBlock);
}

void PackedValues::release()
{
    // The check reads the block's own header, so an arena has to be there still when the values
    // lying in it are destroyed.
    if (!borrowed())
        delete[] block_;
    block_ = nullptr;
}

PackedValues::PackedValues(const PackedValues &other)
{
    if (other.block_) {
        // Measured from the masked end, the size lacks the borrowed bit: a copy owns a heap block
        // even when the source lies in an arena, and may outlive that arena.
        const auto size = static_cast<Header>(other.end() - other.begin());
        block_ = new char[sizeof size + size];
        std::memcpy(block_, &size, sizeof size);
        std::memcpy(block_ + sizeof size, other.begin(), size);
    }
}

PackedValues &PackedValues::operator=(const PackedValues &other)
{
    if (this != &other)
        *this = PackedValues(other);
    return *this;
}

PackedValues::PackedValues(PackedValues &&other) noexcept : block_(std::exchange(other.block_, nullptr)) {}

PackedValues &PackedValues::operator=(PackedValues &&other) noexcept
{
    // Without the check, moving a record onto itself would release its block and lose the values.
    if (this != &other) {
        release();
        block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
}

const char *PackedValues::begin() const
{
    return block_ ? block_ + sizeof(Header) : nullptr;
}

const char *PackedValues::end() const
{
    if (!block_)
        return nullptr;
    Header size;
    std::memcpy(&size, block_, sizeof size);
    return begin() + (size & ~borrowedBlock);
}

int PackedValues::count() const
{
    int fields = 0;
    for (const char *at = begin(), *last = end(); at != last; at = skip(at))
        ++fields;
    return fields;
}

const char *PackedValues::find(int field) const
{
    const char *at = begin();
    const char *last = end();
    for (int i = 0; at != last; ++i, at = skip(at))
        if (i == field)
            return at;
    return nullptr;
}

QVariant PackedValues::value(int field) const
{
    const char *at = find(field);
    return at ? decode(at) : QVariant();
}

QList<QVariant> PackedValues::values(const QList<int> &fields) const
{
    QList<QVariant> found(fields.size());
    // Wanted positions may repeat and come in any order: for {4, 1} the walk fills found[1] at
    // field 1 and found[0] at field 4, then stops. Positions past the last field keep an invalid
    // QVariant.
    const int lastWanted = fields.isEmpty() ? -1 : *std::max_element(fields.cbegin(), fields.cend());
    const char *at = begin();
    const char *last = end();
    for (int i = 0; at != last && i <= lastWanted; ++i, at = skip(at))
        for (qsizetype k = 0; k < fields.size(); ++k)
            if (fields[k] == i)
                found[k] = decode(at);
    return found;
}

std::optional<std::string_view> PackedValues::big5Bytes(int field) const
{
    return big5At(find(field));
}

bool PackedValues::isNull(int field) const
{
    return nullAt(find(field));
}

void PackedValues::set(int field, const QVariant &value)
{
    // The fields before and after the one replaced are copied as they lie.
    const char *at = begin();
    const char *last = end();
    int i = 0;
    for (; at != last && i < field; ++i)
        at = skip(at);
    // Setting field 4 of a two-field record leaves i at 2, so nulls are written for fields 2 and 3
    // before the value.
    PackedValuesWriter writer;
    for (; i < field; ++i)
        writer.null();
    writer.value(value);
    const PackedValues middle = writer.take();
    const char *after = at != last ? skip(at) : last;
    const std::size_t before = std::size_t(at - begin());
    const std::size_t inserted = std::size_t(middle.end() - middle.begin());
    const std::size_t rest = std::size_t(last - after);
    const auto size = static_cast<Header>(before + inserted + rest);
    // The old block is the source of both outer copies, so it is released only after them. The new
    // one is on the heap, even when the old lay in an arena.
    char *block = new char[sizeof size + size];
    std::memcpy(block, &size, sizeof size);
    if (before)
        std::memcpy(block + sizeof size, begin(), before);
    std::memcpy(block + sizeof size + before, middle.begin(), inserted);
    if (rest)
        std::memcpy(block + sizeof size + before + inserted, after, rest);
    release();
    block_ = block;
}

void PackedValues::clear()
{
    release();
}

void PackedFields::read(const PackedValues &values)
{
    starts_.clear();
    const char *last = values.end();
    for (const char *at = values.begin(); at != last; at = skip(at))
        starts_.push_back(at);
    starts_.push_back(last);
}

const char *PackedFields::at(int field) const
{
    // The last entry is an end, not a start: three fields make four entries, and field 3 already
    // gives null.
    return field >= 0 && std::size_t(field) + 1 < starts_.size() ? starts_[std::size_t(field)] : nullptr;
}

QVariant PackedFields::value(int field) const
{
    const char *start = at(field);
    return start ? decode(start) : QVariant();
}

bool PackedFields::isNull(int field) const
{
    return nullAt(at(field));
}

std::optional<std::string_view> PackedFields::big5Bytes(int field) const
{
    return big5At(at(field));
}

char *PackedArena::allocate(std::size_t size)
{
    if (size > left_) {
        // What is left of the previous piece stays unused. Older pieces remain where they are, so
        // blocks handed out earlier keep their addresses.
        const std::size_t piece = std::max(size, arenaPiece);
        // Left unset: the pages of a piece count only once written.
        pieces_.push_back(std::unique_ptr<char[]>(new char[piece]));
        next_ = pieces_.back().get();
        left_ = piece;
    }
    left_ -= size;
    return std::exchange(next_, next_ + size);
}

void PackedValuesWriter::Bytes::grow(std::size_t size)
{
    // With 250 of 256 bytes used, 600 more ask for max(256, 512, 850) = 850. size_ stays as it is,
    // for extend() to advance.
    const std::size_t capacity = std::max({std::size_t(256), 2 * capacity_, size_ + size});
    std::unique_ptr<char[]> bytes(new char[capacity]);
    if (size_)
        std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
}

void PackedValuesWriter::text(const QString &text)
{
    if (text.isNull()) {
        buffer_.push_back(NullText);
        return;
    }
    // Plain ASCII is the same in Big5 and takes one byte a character.
    if (big5::isAscii(text)) {
        const QByteArray latin = text.toLatin1();
        big5(latin.constData(), std::size_t(latin.size()));
        return;
    }
    // Text beyond ASCII is kept without Big5 bytes: big5Bytes() gives none for it, and orderByText
    // encodes it for itself.
    buffer_.push_back(Utf16);
    length(std::size_t(text.size()));
    put(text.constData(), 2 * std::size_t(text.size()));
}

void PackedValuesWriter::value(const QVariant &value)
{
    // An integer keeps its own tag, while a whole double goes to WholeFloat and is decoded as a
    // double again, so the kind survives.
    switch (sourceOf(value)) {
    case Source::Null:
        null();
        return;
    case Source::Float:
        number(value.toDouble());
        return;
    case Source::Integer:
        integer(value.toLongLong());
        return;
    case Source::Text:
        text(value.toString());
    }
}

void PackedValuesWriter::copy(const PackedValues &from, int field)
{
    const char *at = from.begin();
    const char *last = from.end();
    for (int i = 0; at != last; ++i) {
        const char *next = skip(at);
        if (i == field) {
            put(at, std::size_t(next - at));
            return;
        }
        at = next;
    }
    null();
}

void PackedValuesWriter::copy(const PackedFields &from, int field)
{
    const char *start = from.at(field);
    if (!start) {
        null();
        return;
    }
    put(start, std::size_t(from.starts_[std::size_t(field) + 1] - start));
}

void PackedValuesWriter::copyFields(const PackedValues &from, const QList<int> &columns)
{
    // The starts point into `from` and go stale once it changes, so they are read afresh for each
    // record.
    fields_.read(from);
    for (const int column : columns)
        copy(fields_, column);
}

PackedValues PackedValuesWriter::take(PackedArena &arena)
{
    PackedValues values;
    const auto size = static_cast<Header>(buffer_.size());
    values.block_ = arena.allocate(sizeof size + size);
    // With the bit set, release() will not delete a block that is only part of a piece.
    const Header header = size | borrowedBlock;
    std::memcpy(values.block_, &header, sizeof header);
    if (size)
        std::memcpy(values.block_ + sizeof size, buffer_.data(), size);
    buffer_.clear();
    return values;
}

PackedValues PackedValuesWriter::take()
{
    PackedValues values;
    const auto size = static_cast<Header>(buffer_.size());
    values.block_ = new char[sizeof size + size];
    std::memcpy(values.block_, &size, sizeof size);
    if (size)
        std::memcpy(values.block_ + sizeof size, buffer_.data(), size);
    buffer_.clear();
    return values;
}

} // namespace redeem::data
