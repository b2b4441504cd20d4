#include "platform/data/packed_table.h"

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

int PackedTable::indexOf(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace redeem::data
