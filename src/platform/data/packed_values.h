#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace redeem::data {

// How a record's values are laid out in its block: what the writer below
// writes and PackedValues reads.
namespace packed {

// The first byte of each field says what follows.
enum Tag : unsigned char {
    Null = 0x00,
    Float = 0x01,   // 8 bytes of a double
    Integer = 0x02, // 8 bytes of a qint64
    Big5 = 0x03,    // a length, then the Big5 bytes
    Utf16 = 0x04,   // a length in UTF-16 units, then the units
    NullText = 0x05,
    // A double holding a whole number of at most 53 bits, as a zigzag length:
    // counts and amounts in whole dollars, most of a record's numbers, take
    // two to four bytes instead of nine.
    WholeFloat = 0x06,
    // Big5 text shorter than 128 bytes, its length in the tag's low bits:
    // the common case of codes, dates and names.
    ShortBig5 = 0x80,
};

// Whole numbers up to 2^53 are exact in a double; -0.0 keeps its nine bytes.
constexpr double largestWhole = 9007199254740992.0;

inline bool isWhole(double value)
{
    return value >= -largestWhole && value <= largestWhole && value == double(qint64(value)) &&
           !(value == 0 && std::signbit(value));
}

inline std::size_t zigzag(qint64 value)
{
    return (std::size_t(value) << 1) ^ std::size_t(value >> 63);
}

} // namespace packed

// The values of one record, kept in one small block instead of one QVariant
// each: a record set holds many thousands of records, and a QVariant with
// its QString costs several times the bytes of the text it holds. Texts
// fetched from the database stay in their Big5 bytes and are decoded when
// read. Values are what a record holds: null, QString, double or qint64; a
// field past the last one written reads as null.
class PackedValues {
  public:
    PackedValues() = default;
    ~PackedValues();
    PackedValues(const PackedValues &other);
    PackedValues &operator=(const PackedValues &other);
    PackedValues(PackedValues &&other) noexcept;
    PackedValues &operator=(PackedValues &&other) noexcept;

    QVariant value(int field) const;
    // The values of `fields`, in their order, read in one pass: cheaper than
    // one value() each when a record's fields are read together.
    QList<QVariant> values(const QList<int> &fields) const;
    bool isNull(int field) const;
    // Whether every field is null.
    bool empty() const { return block_ == nullptr; }
    // The bytes of a text kept as the database gave them, in Big5; none for
    // a null, a number or a text set since.
    std::optional<std::string_view> big5Bytes(int field) const;
    // Replaces one field's value, keeping the others.
    void set(int field, const QVariant &value);
    // Every field null again.
    void clear();

  private:
    friend class PackedValuesWriter;
    friend class PackedFields;

    int count() const;
    // Whether the block lies in a PackedArena, which frees it.
    bool borrowed() const;
    void release();
    // Where field `field` starts; null past the last field written.
    const char *find(int field) const;
    const char *begin() const;
    const char *end() const;

    // [size as quint32, its top bit set when the block is borrowed][the
    // fields' bytes]; none while every field is null.
    char *block_ = nullptr;
};

// Where each field of one record's values begins, found in one pass: a
// reader of many fields of a record would otherwise walk its block from the
// start for each. Valid while the values it was given are unchanged.
class PackedFields {
  public:
    void read(const PackedValues &values);

    QVariant value(int field) const;
    bool isNull(int field) const;
    // As PackedValues::big5Bytes.
    std::optional<std::string_view> big5Bytes(int field) const;

  private:
    friend class PackedValuesWriter;

    // The field's start, or null past the last one.
    const char *at(int field) const;

    // One start a field, then the end of the last.
    std::vector<const char *> starts_;
};

// Room for the blocks of many records, taken from the allocator in large
// pieces: a record set of a hundred thousand fetched rows would otherwise
// pay the allocator's own bytes and its rounding on every block, a seventh
// of what the rows hold. Values whose block lies here must not outlive it.
class PackedArena {
  public:
    char *allocate(std::size_t size);

  private:
    std::vector<std::unique_ptr<char[]>> pieces_;
    char *next_ = nullptr;
    std::size_t left_ = 0;
};

// Writes the values of one record after another, field by field, into a
// buffer that is reused for every record. The writers of single values are
// inline: a fetched row writes one a column, thousands of rows at a time.
class PackedValuesWriter {
  public:
    void null();
    void number(double value);
    void integer(qint64 value);
    // Text as the database holds it.
    void big5(const char *bytes, std::size_t size);
    void text(const QString &text);
    // A held value: null, QString, a number of any width, or anything else
    // as its text.
    void value(const QVariant &value);
    // Field `field` of `from`, exactly as it is kept there.
    void copy(const PackedValues &from, int field);
    void copy(const PackedFields &from, int field);
    // The fields of `from` at `columns`, in that order, exactly as they are
    // kept there; a null for a column below zero or past its last field.
    // Finds every field of `from` once rather than once a column.
    void copyFields(const PackedValues &from, const QList<int> &columns);

    // The values written since the last take().
    PackedValues take();
    // The same, the block taken from `arena`.
    PackedValues take(PackedArena &arena);

  private:
    // The bytes of the record being written, grown by hand: a std::vector
    // clears what it grows by, or takes a general insert, for every value.
    class Bytes {
      public:
        // Room for `size` more bytes at the end, to be written at once.
        char *extend(std::size_t size)
        {
            if (capacity_ - size_ < size)
                grow(size);
            char *const at = bytes_.get() + size_;
            size_ += size;
            return at;
        }
        void push_back(char byte) { *extend(1) = byte; }
        const char *data() const { return bytes_.get(); }
        std::size_t size() const { return size_; }
        void clear() { size_ = 0; }

      private:
        void grow(std::size_t size);

        std::unique_ptr<char[]> bytes_;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };

    void put(const void *bytes, std::size_t size);
    void length(std::size_t size);

    Bytes buffer_;
    PackedFields fields_;
};

inline void PackedValuesWriter::put(const void *bytes, std::size_t size)
{
    if (size)
        std::memcpy(buffer_.extend(size), bytes, size);
}

// Lengths are 7 bits a byte, the last byte without the high bit.
inline void PackedValuesWriter::length(std::size_t size)
{
    do {
        unsigned char byte = size & 0x7f;
        size >>= 7;
        if (size)
            byte |= 0x80;
        buffer_.push_back(static_cast<char>(byte));
    } while (size);
}

inline void PackedValuesWriter::null()
{
    buffer_.push_back(packed::Null);
}

inline void PackedValuesWriter::number(double value)
{
    if (packed::isWhole(value)) {
        buffer_.push_back(packed::WholeFloat);
        length(packed::zigzag(qint64(value)));
        return;
    }
    buffer_.push_back(packed::Float);
    put(&value, sizeof value);
}

inline void PackedValuesWriter::integer(qint64 value)
{
    buffer_.push_back(packed::Integer);
    put(&value, sizeof value);
}

inline void PackedValuesWriter::big5(const char *bytes, std::size_t size)
{
    if (size < 0x80) {
        buffer_.push_back(static_cast<char>(packed::ShortBig5 | size));
    } else {
        buffer_.push_back(packed::Big5);
        length(size);
    }
    put(bytes, size);
}

} // namespace redeem::data
