// Changing a record set: new records, edits, posts, cancels, deletes and
// field assignments, with their handlers in the suite's order.

#include "platform/data/record_set.h"

#include "platform/text/big5.h"

namespace redeem::data {
namespace {

// Takes the set from Browse into Edit or Insert and back. A new record enters `records_` as soon
// as it is begun, and assignments write straight into the current record, so posting copies
// nothing: it checks the record, counts the change and returns to Browse. Undoing relies on what
// was saved at the start: `valuesBeforeEdit_` for an edit, the id in `currentBeforeInsert_` for a
// new record. Deletes and bulk appends share the same cursor, flags and change count.
QString notEditing()
{
    return QStringLiteral("Dataset not in edit or insert mode");
}

} // namespace

void RecordSet::insert()
{
    startNewRecord(false);
}

void RecordSet::append()
{
    startNewRecord(true);
}

void RecordSet::startNewRecord(bool atEnd)
{
    checkBrowseMode();
    checkCanModify();
    // A record appended goes after every row, those not yet known included.
    if (atEnd)
        fetchAllRows();
    // With five records and the cursor on row 2, an insert takes row 2 and pushes the old one to
    // row 3, while an append takes row 5. On an empty set both give row 0.
    const int row = atEnd || current_ < 0 ? recordCount() : current_;
    // Kept as an id because the insertion below may shift the row of that record.
    currentBeforeInsert_ = currentId();
    Record blank;
    blank.id = nextId_++;

    setState(RecordSetState::Insert);
    notify(&RecordSet::recordAboutToBeInserted, row);
    records_.insert(row, std::move(blank));
    current_ = row;
    bof_ = false;
    eof_ = atEnd;
    invalidateCalculated();
    notify(&RecordSet::recordInserted, row);

    try {
        runHandler(handlers_.onNewRecord);
    } catch (...) {
        // The handler may have posted or cancelled the record before it threw; then there is no
        // new record left to drop.
        if (state_ == RecordSetState::Insert)
            dropNewRecord();
        throw;
    }
    // Defaults filled in by the new-record handler are not the user's change.
    modified_ = false;
    runHandler(handlers_.afterScroll);
}

// Runs no handler itself, so a failed new-record handler leaves without a scroll event; `cancel()`
// adds that event for its own case.
void RecordSet::dropNewRecord()
{
    const int row = current_;
    modified_ = false;
    setState(RecordSetState::Browse);
    notify(&RecordSet::recordAboutToBeRemoved, row);
    calculated_.erase(records_.idAt(row));
    records_.erase(row);
    // Looked up after the erase, when rows have their old positions again. If the record is not
    // found and none remain, `qMin(0, -1)` gives -1, the cursor of an empty set.
    const int previous = rowOf(currentBeforeInsert_);
    current_ = previous >= 0 ? previous : qMin(row, recordCount() - 1);
    bof_ = eof_ = isEmpty();
    invalidateCalculated();
    notify(&RecordSet::recordRemoved, row);
}

void RecordSet::edit()
{
    checkActive();
    if (isEditing())
        return;
    if (isEmpty()) {
        insert();
        return;
    }
    checkCanModify();
    // Must come before the copy and the state change: a row known by key has no values to save
    // yet, and `ensureLoaded()` skips the current row once it is being edited.
    ensureLoaded(current_);
    valuesBeforeEdit_ = records_[current_].values;
    modified_ = false;
    setState(RecordSetState::Edit);
    notify(&RecordSet::recordChanged, current_, -1);
}

void RecordSet::post()
{
    if (!isEditing())
        fail(notEditing());
    updateRecord();
    // Runs ahead of the required-field check, so the handler can still fill in a missing value.
    runHandler(handlers_.beforePost);
    // The before-post handler may have ended the edit itself; nothing is left to store.
    if (!isEditing())
        return;
    // A failure here leaves the set in its edit or insert state with the values kept, so the
    // record can be completed and posted again.
    checkRequiredFields();
    modified_ = false;
    valuesBeforeEdit_.clear();
    ++changeCount_;
    bof_ = eof_ = false;
    invalidateCalculated();
    setState(RecordSetState::Browse);
    notify(&RecordSet::recordChanged, current_, -1);
    // The record is already stored and counted, so an exception from this handler reaches the
    // caller without undoing the post.
    runHandler(handlers_.afterPost);
}

void RecordSet::checkRequiredFields() const
{
    if (const FieldDef *missing = missingRequiredField(records_[current_].values))
        failMissing(*missing);
}

const FieldDef *RecordSet::missingRequiredField(const PackedValues &values) const
{
    for (int field = 0; field < fields_.size(); ++field) {
        const FieldDef &def = fields_[field];
        if (def.required && !def.calculated && values.isNull(field))
            return &def;
    }
    return nullptr;
}

void RecordSet::failMissing(const FieldDef &field) const
{
    fail(
        QStringLiteral("Field '%1' must have a value").arg(field.label.isEmpty() ? field.name : field.label));
}

void RecordSet::appendRecords(std::vector<PackedValues> records)
{
    checkBrowseMode();
    checkCanModify();
    fetchAllRows();
    // Checked before any is added, so that the records kept are those a
    // post of each in turn would have kept.
    std::size_t accepted = 0;
    const FieldDef *missing = nullptr;
    // If the second of three records lacks a required field, `accepted` stops at 1: the first is
    // added, the third is not, even when complete.
    for (; accepted < records.size(); ++accepted)
        if ((missing = missingRequiredField(records[accepted])))
            break;
    if (accepted > 0) {
        for (std::size_t i = 0; i < accepted; ++i) {
            const int row = recordCount();
            notify(&RecordSet::recordAboutToBeInserted, row);
            Record record;
            record.id = nextId_++;
            record.values = std::move(records[i]);
            records_.append(std::move(record));
            current_ = row;
            notify(&RecordSet::recordInserted, row);
        }
        bof_ = eof_ = false;
        changeCount_ += int(accepted);
        invalidateCalculated();
    }
    modified_ = false;
    // Raised last, so the cursor, flags and change count already cover the records that were
    // added.
    if (missing)
        failMissing(*missing);
}

void RecordSet::cancel()
{
    if (state_ == RecordSetState::Edit) {
        // Puts back the whole record at once, whichever fields were assigned. The cursor has not
        // moved, so no scroll handler runs in this branch.
        records_[current_].values = valuesBeforeEdit_;
        valuesBeforeEdit_.clear();
        modified_ = false;
        bof_ = eof_ = false;
        invalidateCalculated();
        setState(RecordSetState::Browse);
        notify(&RecordSet::recordChanged, current_, -1);
    } else if (state_ == RecordSetState::Insert) {
        dropNewRecord();
        runHandler(handlers_.afterScroll);
    }
}

void RecordSet::deleteRecord()
{
    checkActive();
    if (state_ == RecordSetState::Insert) {
        // Dropping a new record runs no before-delete handler and adds nothing to the change
        // count.
        cancel();
        return;
    }
    if (isEmpty())
        fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    checkCanModify();
    runHandler(handlers_.beforeDelete);
    // The before-delete handler may have closed or emptied the set.
    if (!isOpen() || isEmpty())
        return;

    // Read only after the handler, which may have moved the cursor.
    const int row = current_;
    modified_ = false;
    valuesBeforeEdit_.clear();
    setState(RecordSetState::Browse);
    notify(&RecordSet::recordAboutToBeRemoved, row);
    calculated_.erase(records_.idAt(row));
    records_.erase(row);
    // The following record slides into the freed row and becomes current. Deleting row 4 of five
    // gives `qMin(4, 3)`, the new last row.
    current_ = isEmpty() ? -1 : qMin(row, recordCount() - 1);
    bof_ = eof_ = isEmpty();
    ++changeCount_;
    invalidateCalculated();
    notify(&RecordSet::recordRemoved, row);
    runHandler(handlers_.afterScroll);
}

QVariant RecordSet::assignableValue(const FieldDef &field, const QVariant &value) const
{
    const QVariant held = toFieldValue(field, value);
    if (field.kind != FieldKind::Text || field.size <= 0 || !held.isValid())
        return held;
    // Widths count Big5 bytes, as the database columns do. The field is
    // named only for a text that Big5 cannot hold.
    const QString text = held.toString();
    std::optional<QByteArray> bytes = big5::encodeStrictly(text);
    if (!bytes)
        bytes = big5::encode(text, QStringLiteral("%1: Field '%2'").arg(name_, field.name));
    // With a size of 10, five Chinese characters at two bytes each fit, and a sixth makes 12 and
    // is refused.
    if (bytes->size() > field.size)
        fail(QStringLiteral("Field '%1' cannot hold more than %2 bytes").arg(field.name).arg(field.size));
    return held;
}

QVariant RecordSet::assignable(const QString &fieldName, const QVariant &value) const
{
    const FieldDef &def = fields_[requireField(fieldName)];
    if (def.calculated)
        fail(QStringLiteral("Field '%1' cannot be modified").arg(def.name));
    return assignableValue(def, value);
}

void RecordSet::setValue(const QString &fieldName, const QVariant &value)
{
    const int field = requireField(fieldName);
    if (!isEditing())
        fail(notEditing());
    const FieldDef def = fields_[field];
    if (def.calculated)
        fail(QStringLiteral("Field '%1' cannot be modified").arg(def.name));
    const QVariant held = assignableValue(def, value);

    // The validator may move the cursor or change the rows, so the record is found again by id
    // afterwards.
    const quint64 id = currentId();
    const Handler validator = validators_.isEmpty() ? Handler() : validators_.value(def.name.toLower());
    // Kept only where a validator may refuse the new value.
    const QVariant old = validator ? records_[current_].values.value(field) : QVariant();
    // Stored before the validator runs, since the validator reads the new value through the set.
    records_[current_].values.set(field, held);
    invalidateCalculated();
    if (validator) {
        try {
            validator(*this);
        } catch (...) {
            const int row = rowOf(id);
            // The record may be gone, or the field list shorter, after what the validator did;
            // then there is no place to restore the old value.
            if (row >= 0 && field < fields_.size()) {
                records_[row].values.set(field, old);
                invalidateCalculated();
            }
            throw;
        }
    }
    // Reached only when the validator accepts, so a refused value does not mark the record as
    // modified.
    modified_ = true;
    const int row = currentId() == id ? current_ : rowOf(id);
    if (row >= 0)
        notify(&RecordSet::recordChanged, row, field);
}

} // namespace redeem::data
