// Rows a record set knows by key until they are read: their keys come in
// slices as far as the set's operations need them, their values a page
// around the first row read.

#include "platform/data/field_value.h"
#include "platform/data/keyed_id.h"
#include "platform/data/record_set.h"

#include <QHash>

namespace redeem::data {
namespace {

// Rows read together around the one asked for: a clerk stepping through
// the documents reads each page's rows in one request.
constexpr int pageBefore = 16;
constexpr int pageAfter = 48;

} // namespace

void RecordSet::setDeferredRows(DeferredRows rows)
{
    deferred_ = std::move(rows);
}

int RecordSet::fetchMoreRows(int count)
{
    if (!hasMoreRows() || count <= 0)
        return 0;
    RecordList more;
    const int came = appendKeys(more, count, fields_);
    if (came == 0)
        return 0;
    const int first = recordCount();
    const int last = first + came - 1;
    notify(&RecordSet::recordsAboutToBeAppended, first, last);
    records_.append(std::move(more));
    invalidateCalculated();
    notify(&RecordSet::recordsAppended, first, last);
    return came;
}

int RecordSet::appendKeys(RecordList &records, int count, const QList<FieldDef> &fields)
{
    if (!moreKeys_ || count <= 0)
        return 0;
    const QStringList keys = deferred_.nextKeys(count);
    if (keys.size() < count)
        moreKeys_ = false;
    // A key that does not fit in an id brings its row at once.
    QStringList whole;
    for (const QString &key : keys)
        if (!keyed_id::fromKey(key))
            whole.append(key);
    QHash<QString, PackedValues> wholeRows;
    if (!whole.isEmpty()) {
        int keyField = -1;
        for (int i = 0; i < fields.size() && keyField < 0; ++i)
            if (fields[i].name.compare(deferred_.keyField, Qt::CaseInsensitive) == 0)
                keyField = i;
        std::shared_ptr<PackedArena> arena;
        for (Record &row : recordsFrom(deferred_.rowsOf(whole), fields, arena))
            wholeRows.insert(heldText(row.values.value(keyField)), PackedValues(row.values));
    }
    for (const QString &key : keys) {
        if (const std::optional<quint64> id = keyed_id::fromKey(key)) {
            records.appendKey(*id);
            continue;
        }
        Record record;
        record.id = nextId_++;
        record.values = wholeRows.take(key);
        if (record.values.empty())
            fail(QStringLiteral("Record of key '%1' not found").arg(key));
        records.append(std::move(record));
    }
    return int(keys.size());
}

void RecordSet::fetchRowsUpTo(int rows)
{
    while (hasMoreRows() && recordCount() < rows)
        fetchMoreRows(qMax(rows - recordCount(), 1));
}

void RecordSet::fetchAllRows()
{
    constexpr int slice = 8192;
    while (hasMoreRows())
        fetchMoreRows(slice);
}

void RecordSet::ensureLoaded(int row) const
{
    if (row < 0 || row >= recordCount())
        return;
    // A record being edited holds what the clerk made of it, whatever that is.
    if (!records_.unread(row) || (row == current_ && isEditing()))
        return;
    const int from = qMax(0, row - pageBefore);
    const int to = qMin(recordCount(), row + pageAfter);
    QHash<QString, int> rowsOfKeys;
    QStringList keys;
    for (int at = from; at < to; ++at) {
        if (records_.unread(at)) {
            keys.append(keyed_id::toKey(records_.idAt(at)));
            rowsOfKeys.insert(keys.last(), at);
        }
    }
    const int keyField = fieldIndex(deferred_.keyField);
    // Reading a row's values changes what the set holds, not what it shows.
    auto *self = const_cast<RecordSet *>(this);
    std::shared_ptr<PackedArena> arena;
    for (Record &fetched : self->recordsFrom(deferred_.rowsOf(keys), fields_, arena)) {
        const int at = rowsOfKeys.value(heldText(fetched.values.value(keyField)), -1);
        if (at >= 0)
            records_[at].values = PackedValues(fetched.values);
    }
    if (records_.unread(row))
        fail(QStringLiteral("Record of key '%1' not found").arg(keyed_id::toKey(records_.idAt(row))));
}

QVariant RecordSet::keyAt(int row, int field) const
{
    if (records_.unread(row) && field == fieldIndex(deferred_.keyField))
        return keyed_id::toKey(records_.idAt(row));
    return valueAt(row, field);
}

const PackedValues &RecordSet::storedValuesAt(int row) const
{
    ensureLoaded(row);
    return records_[row].values;
}

} // namespace redeem::data
