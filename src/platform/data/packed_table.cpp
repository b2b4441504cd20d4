#include "platform/data/packed_table.h"

#include "platform/text/big5.h"

#include <algorithm>
#include <deque>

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

void orderByText(PackedTable &table, int field)
{
    // Texts set since they were fetched are compared in their Big5 bytes
    // too; they are rare, so their bytes are made once and kept here.
    std::deque<QByteArray> encoded;
    const auto key = [&](const PackedValues &row) -> std::optional<std::string_view> {
        if (const std::optional<std::string_view> bytes = row.big5Bytes(field))
            return bytes;
        if (row.isNull(field))
            return std::nullopt;
        encoded.push_back(big5::encode(row.value(field).toString(), QStringLiteral("order")));
        return std::string_view(encoded.back().constData(), std::size_t(encoded.back().size()));
    };
    std::sort(table.rows.begin(), table.rows.end(), [&](const PackedValues &a, const PackedValues &b) {
        const std::optional<std::string_view> left = key(a);
        const std::optional<std::string_view> right = key(b);
        if (!left || !right)
            return !left && right;
        return paddedLess(*left, *right);
    });
}

int PackedTable::indexOf(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace redeem::data
