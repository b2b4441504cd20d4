#include "platform/data/record_set.h"

#include "platform/data/field_value.h"
#include "platform/data/record_set_error.h"

namespace redeem::data {

RecordSet::RecordSet(const QString &name, const QList<FieldDef> &fields, QObject *parent)
    : QObject(parent), name_(name), definedFields_(fields)
{
    setObjectName(name);
    useFields(fields);
}

int RecordSet::fieldIndex(const QString &fieldName) const
{
    // Names are mostly written as declared: found without lowering them.
    const auto declared = fieldPositions_.constFind(fieldName);
    if (declared != fieldPositions_.cend())
        return *declared;
    return fieldPositions_.value(fieldName.toLower(), -1);
}

void RecordSet::setCommand(const QString &text, const QVariantMap &parameters)
{
    command_ = {text, parameters, {}};
}

void RecordSet::setValidator(const QString &fieldName, Handler validator)
{
    // A set that takes its fields from the provider learns them only at open.
    if (!definedFields_.isEmpty())
        requireField(fieldName);
    validators_.insert(fieldName.toLower(), std::move(validator));
}

void RecordSet::open()
{
    if (isOpen())
        return;
    PackedTable table = fetch();
    const QList<FieldDef> fields = definedFields_.isEmpty() ? table.fields : definedFields_;
    std::shared_ptr<PackedArena> arena;
    RecordList records(recordsFrom(std::move(table), fields, arena));
    moreKeys_ = bool(deferred_.nextKeys);
    // Whether the set is empty is known before it shows.
    if (records.empty())
        appendKeys(records, 1, fields);

    notify(&RecordSet::recordsAboutToReset);
    useFields(fields);
    records_ = std::move(records);
    calculated_.clear();
    arena_ = std::move(arena);
    current_ = records_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = records_.empty();
    changeCount_ = 0;
    modified_ = false;
    invalidateCalculated();
    setState(RecordSetState::Browse);
    notify(&RecordSet::recordsReset);

    runHandler(handlers_.afterOpen);
    if (isOpen() && !isEmpty())
        runHandler(handlers_.afterScroll);
}

void RecordSet::close()
{
    if (!isOpen())
        return;
    notify(&RecordSet::recordsAboutToReset);
    records_.clear();
    calculated_.clear();
    arena_.reset();
    moreKeys_ = false;
    current_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    valuesBeforeEdit_.clear();
    changeCount_ = 0;
    invalidateCalculated();
    useFields(definedFields_);
    setState(RecordSetState::Closed);
    notify(&RecordSet::recordsReset);
}

void RecordSet::refresh()
{
    checkBrowseMode();
    // Re-reading would throw away what was posted or deleted here.
    if (changeCount_ > 0)
        fail(QStringLiteral("Must apply updates before refreshing data"));
    std::shared_ptr<PackedArena> arena;
    RecordList records(recordsFrom(fetch(), fields_, arena));
    moreKeys_ = bool(deferred_.nextKeys);
    // The cursor keeps its record number: the keys up to it come first.
    while (moreKeys_ && records.size() <= qMax(current_, 0))
        appendKeys(records, qMax(current_, 0) + 1 - records.size(), fields_);
    replaceRecords(std::move(records), current_);
    arena_ = std::move(arena);
}

void RecordSet::removeAll()
{
    checkBrowseMode();
    replaceRecords({}, -1);
    arena_.reset();
    moreKeys_ = false;
    changeCount_ = 0;
}

void RecordSet::addRecordUpdater(const QObject *owner, std::function<void()> updater)
{
    recordUpdaters_.append({owner, std::move(updater)});
}

void RecordSet::removeRecordUpdaters(const QObject *owner)
{
    recordUpdaters_.removeIf([owner](const auto &entry) { return entry.first == owner; });
}

void RecordSet::updateRecord()
{
    // An updater may register or remove others while it runs.
    const auto updaters = recordUpdaters_;
    for (const auto &entry : updaters)
        entry.second();
}

void RecordSet::suspendDisplay()
{
    if (suspendCount_++ == 0)
        stateWhenSuspended_ = state_;
}

void RecordSet::resumeDisplay()
{
    if (suspendCount_ == 0 || --suspendCount_ > 0)
        return;
    if (state_ != stateWhenSuspended_)
        emit stateChanged(stateWhenSuspended_, state_);
    emit recordsAboutToReset();
    emit recordsReset();
}

void RecordSet::fail(const QString &text) const
{
    throw RecordSetError(name_, text);
}

int RecordSet::requireField(const QString &fieldName) const
{
    const int field = fieldIndex(fieldName);
    if (field < 0)
        fail(QStringLiteral("Field '%1' not found").arg(fieldName));
    return field;
}

QVariant RecordSet::toFieldValue(const FieldDef &field, const QVariant &value) const
{
    const Converted<QVariant> converted = toFieldKind(field.kind, value);
    if (!converted.ok())
        fail(converted.error);
    return converted.value;
}

RecordSet::Records RecordSet::recordsFrom(PackedTable table, const QList<FieldDef> &fields,
                                          std::shared_ptr<PackedArena> &arena)
{
    QList<int> columns;
    // Values that already have their field's kind are kept as they are, and
    // a row whose columns are the fields in their order is taken whole: the
    // calculated fields after them read as null until worked out.
    QList<bool> asStored;
    bool allAsStored = true;
    // Rows whose values all have their fields' kinds are rearranged as they
    // lie, each row's fields found once.
    bool everyStored = true;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef &field = fields[i];
        const int column = field.calculated ? -1 : table.indexOf(field.name);
        if (!field.calculated && column < 0)
            fail(QStringLiteral("Field '%1' not found").arg(field.name));
        columns.append(column);
        asStored.append(column >= 0 && table.valuesHaveFieldKinds && table.fields[column].kind == field.kind);
        // A provider that laid its rows out as the fields left each
        // calculated one's place null.
        const bool placeLeft =
            i >= table.fields.size() || (table.fields[i].calculated && table.fields[i].name == field.name);
        allAsStored = allAsStored && (field.calculated ? placeLeft : column == i && asStored.last());
        everyStored = everyStored && (column < 0 || asStored.last());
    }
    allAsStored = allAsStored && fields.size() >= table.fields.size();
    // Rows taken whole keep the blocks where they were fetched; rows made
    // anew get pieces of their own, so that those fetched can go.
    arena = allAsStored ? table.arena : std::make_shared<PackedArena>();
    Records records;
    PackedValuesWriter writer;
    for (PackedValues &row : table.rows) {
        Record record;
        record.id = nextId_++;
        if (allAsStored) {
            record.values = std::move(row);
        } else {
            if (everyStored) {
                writer.copyFields(row, columns);
            } else {
                for (int i = 0; i < fields.size(); ++i) {
                    if (columns[i] < 0)
                        writer.null();
                    else if (asStored[i])
                        writer.copy(row, columns[i]);
                    else
                        writer.value(toFieldValue(fields[i], row.value(columns[i])));
                }
            }
            record.values = writer.take(*arena);
            row.clear();
        }
        records.push_back(std::move(record));
    }
    return records;
}

PackedTable RecordSet::fetch()
{
    if (!provider_)
        fail(QStringLiteral("Missing data provider or data packet"));
    ProviderCommand command = command_;
    command.fields = definedFields_;
    return provider_(command);
}

void RecordSet::useFields(const QList<FieldDef> &fields)
{
    fields_ = fields;
    fieldPositions_.clear();
    // The first of two fields with one name wins, as a lookup by name finds
    // it; each is found by its lowered name and, when it wins, as declared.
    for (int i = 0; i < fields_.size(); ++i) {
        const QString lowered = fields_[i].name.toLower();
        if (fieldPositions_.contains(lowered))
            continue;
        fieldPositions_.insert(lowered, i);
        fieldPositions_.insert(fields_[i].name, i);
    }
}

void RecordSet::checkActive() const
{
    if (!isOpen())
        fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void RecordSet::checkBrowseMode()
{
    checkActive();
    if (!isEditing())
        return;
    updateRecord();
    if (modified_)
        post();
    else
        cancel();
}

void RecordSet::checkCanModify() const
{
    if (readOnly_)
        fail(QStringLiteral("Cannot modify a read-only dataset"));
}

void RecordSet::runHandler(const Handler &handler)
{
    if (handler)
        handler(*this);
}

void RecordSet::setState(RecordSetState state)
{
    const RecordSetState old = state_;
    state_ = state;
    if (old != state)
        notify(&RecordSet::stateChanged, old, state);
}

void RecordSet::replaceRecords(RecordList records, int current)
{
    notify(&RecordSet::recordsAboutToReset);
    records_ = std::move(records);
    calculated_.clear();
    current_ = records_.empty() ? -1 : qBound(0, current, recordCount() - 1);
    bof_ = eof_ = records_.empty();
    invalidateCalculated();
    notify(&RecordSet::recordsReset);
}

int RecordSet::rowOf(quint64 id) const
{
    for (int row = 0; row < recordCount(); ++row)
        if (records_.idAt(row) == id)
            return row;
    return -1;
}

} // namespace redeem::data
