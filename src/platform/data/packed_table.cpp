#include "platform/data/packed_table.h"

#include "platform/text/big5.h"

#include <algorithm>
#include <unordered_map>

namespace redeem::data {

PackedTable::PackedTable(const RecordTable &table) : fields(table.fields)
{
    rows.reserve(std::size_t(table.rows.size()));
    PackedValuesWriter writer;
    for (const QList<QVariant> &row : table.rows) {
        for (const QVariant &value : row)
            writer.value(value);
        rows.push_back(writer.take());
    }
}

namespace {

// Which of two texts comes first, the shorter as if padded with blanks.
bool paddedLess(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    if (const int order = a.substr(0, common).compare(b.substr(0, common)); order != 0)
        return order < 0;
    const auto restLess = [](std::string_view rest, bool longerIsA) {
        for (const char c : rest)
            if (c != ' ')
                return (static_cast<unsigned char>(c) < static_cast<unsigned char>(' ')) == longerIsA;
        return false;
    };
    return a.size() > common ? restLess(a.substr(common), true) : restLess(b.substr(common), false);
}

} // namespace

namespace {

// A row's text to order by, its first twelve bytes held in two numbers, so
// that most comparisons touch neither the row nor its text: rows lie all
// over memory, and a sort that reaches into them for every comparison waits
// on memory more than it compares.
struct SortKey {
    quint64 high = 0;
    quint32 low = 0;
    quint32 row = 0;
};

// The first bytes of a text as a number that orders as the bytes do,
// blanks past the end.
template <typename Number> Number bigEndian(std::string_view bytes)
{
    Number value = 0;
    for (std::size_t i = 0; i < sizeof(Number); ++i)
        value = Number(value << 8 | static_cast<unsigned char>(i < bytes.size() ? bytes[i] : ' '));
    return value;
}

// Puts the rows in the order of the sorted keys, each key naming the row
// that goes to its place, moving each row once; the keys are used up.
void permute(std::vector<PackedValues> &rows, std::vector<SortKey> &keys)
{
    const auto done = quint32(rows.size());
    for (std::size_t start = 0; start < rows.size(); ++start) {
        if (keys[start].row == done)
            continue;
        PackedValues first = std::move(rows[start]);
        std::size_t at = start;
        while (keys[at].row != start) {
            const std::size_t from = keys[at].row;
            rows[at] = std::move(rows[from]);
            keys[at].row = done;
            at = from;
        }
        rows[at] = std::move(first);
        keys[at].row = done;
    }
}

} // namespace

void orderByText(PackedTable &table, int field)
{
    // Texts set since they were fetched are compared in their Big5 bytes
    // too; they are rare, so their bytes are made once and kept here.
    std::unordered_map<quint32, QByteArray> encoded;
    const auto textOf = [&](quint32 row) -> std::optional<std::string_view> {
        if (std::optional<std::string_view> bytes = table.rows[row].big5Bytes(field))
            return bytes;
        if (const auto found = encoded.find(row); found != encoded.end())
            return std::string_view(found->second.constData(), std::size_t(found->second.size()));
        return std::nullopt;
    };
    // A null's key is all zeros, as is the key of a text of NUL bytes:
    // a tie between such keys puts the null first.
    std::vector<SortKey> keys;
    keys.reserve(table.rows.size());
    for (std::size_t at = 0; at < table.rows.size(); ++at) {
        const auto row = quint32(at);
        const PackedValues &values = table.rows[at];
        if (!values.big5Bytes(field) && !values.isNull(field))
            encoded.emplace(row, big5::encode(values.value(field).toString(), QStringLiteral("order")));
        const std::optional<std::string_view> bytes = textOf(row);
        if (!bytes) {
            keys.push_back(SortKey{0, 0, row});
            continue;
        }
        keys.push_back(SortKey{bigEndian<quint64>(*bytes),
                               bigEndian<quint32>(bytes->size() > 8 ? bytes->substr(8) : std::string_view()), row});
    }
    std::sort(keys.begin(), keys.end(), [&](const SortKey &a, const SortKey &b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        const std::optional<std::string_view> left = textOf(a.row);
        const std::optional<std::string_view> right = textOf(b.row);
        if (!left || !right)
            return !left && right;
        return paddedLess(*left, *right);
    });
    permute(table.rows, keys);
}

int PackedTable::indexOf(const QString &name) const
{
    return indexOfField(fields, name);
}

} // namespace redeem::data
