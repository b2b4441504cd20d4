/*
 * Presents a data source's record set to Qt views as a flat table and keeps the view's current row
 * in step with the set's cursor. Resets, insertions and removals arrive as pairs of signals, one
 * before and one after the change, which become Qt's begin and end calls with rows_ and columns_
 * updated between them. Edits and row moves go the other way, through runner_ to the set.
 * currentRow_ holds the cursor row last announced, and comparing against it stops the two
 * directions from chasing each other.
 */
#include "platform/ui/record_set_model.h"

#include "platform/data/field_value.h"

#include <QItemSelectionModel>

#include <memory>

namespace redeem::ui {

using data::DataSource;
using data::FieldKind;
using data::RecordSet;

RecordSetModel::RecordSetModel(DataSource *source, QObject *parent)
    : QAbstractTableModel(parent), source_(source)
{
    connect(source, &DataSource::recordsAboutToReset, this, [this] { beginResetModel(); });
    connect(source, &DataSource::recordsReset, this, [this] {
        takeColumns();
        endResetModel();
        // Forced, because a view loses its current cell in a reset even when the cursor's row
        // number is the same as before.
        syncCurrentRow(true);
    });
    connect(source, &DataSource::recordAboutToBeInserted, this,
            [this](int row) { beginInsertRows({}, row, row); });
    connect(source, &DataSource::recordInserted, this, [this](int row) {
        ++rows_;
        endInsertRows();
        // The new record pushes the later ones down: inserted at row 2 of 5, it makes rows_ 6, and
        // rows 3 to 5 are redrawn if a calculated column is shown.
        recordsFollowingChanged(row + 1);
        syncCurrentRow();
    });
    connect(source, &DataSource::recordsAboutToBeAppended, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(source, &DataSource::recordsAppended, this, [this](int first, int last) {
        rows_ += last - first + 1;
        endInsertRows();
    });
    connect(source, &DataSource::recordAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows({}, row, row); });
    connect(source, &DataSource::recordRemoved, this, [this](int row) {
        --rows_;
        endRemoveRows();
        // After the removal this row holds the record that followed, so the redraw starts at row
        // itself, not at row + 1.
        recordsFollowingChanged(row);
        syncCurrentRow();
    });
    connect(source, &DataSource::recordChanged, this, [this](int row, int) {
        // Calculated fields may follow any field, so the whole row is redrawn.
        if (row >= 0 && row < rows_ && !columns_.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
    });
    connect(source, &DataSource::cursorMoved, this, [this] { syncCurrentRow(); });
    // QPointer is already null when destroyed is emitted, so recordSet() returns null here and
    // syncCurrentRow() takes currentRow_ to -1.
    connect(source, &QObject::destroyed, this, [this] {
        beginResetModel();
        columns_.clear();
        rows_ = 0;
        endResetModel();
        syncCurrentRow();
    });
    takeColumns();
    syncCurrentRow();
}

RecordSet *RecordSetModel::recordSet() const
{
    return source_ ? source_->recordSet() : nullptr;
}

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

int RecordSetModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < columns_.size() ? columns_[column] : -1;
}

int RecordSetModel::columnOfField(const QString &fieldName) const
{
    const RecordSet *set = recordSet();
    return set ? int(columns_.indexOf(set->fieldIndex(fieldName))) : -1;
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    const RecordSet *set = recordSet();
    const int field = fieldOfColumn(index.column());
    // While the set's display is suspended this model may lag behind it.
    if (!set || field < 0 || field >= set->fields().size() || index.row() >= set->recordCount())
        return {};
    const bool number = set->fields()[field].kind != FieldKind::Text;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        try {
            const QVariant held = set->valueAt(index.row(), field);
            return role == Qt::DisplayRole ? data::displayText(held) : data::heldText(held);
        } catch (const std::exception &) {
            // A failing calculation shows an empty cell; painting cannot report it.
            return {};
        }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const RecordSet *set = recordSet();
    const int field = fieldOfColumn(section);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !set || field < 0 ||
        field >= set->fields().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const data::FieldDef &def = set->fields()[field];
    return def.label.isEmpty() ? def.name : def.label;
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex &index) const
{
    const RecordSet *set = recordSet();
    const int field = fieldOfColumn(index.column());
    if (!index.isValid() || !set || field < 0 || field >= set->fields().size())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (set->canModify() && !set->fields()[field].calculated)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool RecordSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    RecordSet *set = recordSet();
    const int field = fieldOfColumn(index.column());
    if (role != Qt::EditRole || !set || field < 0 || !index.isValid())
        return false;
    const QString fieldName = set->fields()[field].name;
    // edit() and setValue() act on the set's current record, so the cursor is first brought to the
    // edited row. Rows count from 0 and record numbers from 1: row 4 is record 5. The runner's
    // result tells the view whether the edit was taken.
    return runner_([&] {
        if (set->recordNumber() != index.row() + 1)
            set->setRecordNumber(index.row() + 1);
        set->edit();
        set->setValue(fieldName, value);
    });
}

bool RecordSetModel::setCurrentRow(int row)
{
    RecordSet *set = recordSet();
    // Ends the loop between view and cursor: a row the cursor already stands on needs no move.
    // Without an open set the answer is true only for that same row.
    if (!set || !set->isOpen() || row == currentRow_)
        return row == currentRow_;
    const bool moved = runner_([&] { set->setRecordNumber(row + 1); });
    if (!moved)
        // The view already shows the row it asked for; send it back.
        emit currentRowChanged(currentRow_);
    // currentRow_ was updated by the cursorMoved handler while the command ran, so this also
    // catches a move that ended on another row.
    return moved && currentRow_ == row;
}

void RecordSetModel::followCursor(QItemSelectionModel *selection)
{
    // The view's column outlives every reload of the records, when the
    // view forgets its current cell: a clerk working down one column stays
    // in it.
    auto column = std::make_shared<int>(0);
    connect(selection, &QItemSelectionModel::currentChanged, this, [column](const QModelIndex &current) {
        if (current.isValid())
            *column = current.column();
    });
    // selection is the context object because the lambda uses its bare pointer; the connection
    // ends when either object is destroyed.
    connect(this, &RecordSetModel::currentRowChanged, selection, [this, selection, column](int row) {
        if (row < 0) {
            selection->clearCurrentIndex();
            return;
        }
        // When the view itself began the move it is already on this row, and its selection is left
        // as it is.
        const QModelIndex current = selection->currentIndex();
        if (current.isValid() && current.row() == row)
            return;
        // The column is clamped to the present ones: column 5 becomes 2 when three are left. qMax
        // keeps the upper bound at 0 for an empty table.
        const int kept =
            qBound(0, current.isValid() ? current.column() : *column, qMax(columnCount() - 1, 0));
        selection->setCurrentIndex(index(row, kept), QItemSelectionModel::ClearAndSelect);
    });
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (current.isValid())
            setCurrentRow(current.row());
    });
    if (currentRow_ >= 0)
        selection->setCurrentIndex(index(currentRow_, 0), QItemSelectionModel::ClearAndSelect);
}

void RecordSetModel::setColumns(const QStringList &fieldNames)
{
    beginResetModel();
    columnNames_ = fieldNames;
    takeColumns();
    endResetModel();
    syncCurrentRow(true);
}

// Rebuilds columns_ and recounts rows_ from the set. Outside the constructor it must run between
// beginResetModel() and endResetModel(), since both counts may change at once.
void RecordSetModel::takeColumns()
{
    columns_.clear();
    const RecordSet *set = recordSet();
    rows_ = set ? set->recordCount() : 0;
    if (!set)
        return;
    if (columnNames_.isEmpty()) {
        // With fields 0, 2 and 3 visible, columns_ becomes 0, 2, 3 and column 1 shows field 2.
        for (int field = 0; field < set->fields().size(); ++field)
            if (set->fields()[field].visible)
                columns_.append(field);
        return;
    }
    // Named fields are shown even when hidden by default: the list is the
    // caller's explicit choice. A field named twice is shown once, so that
    // a field maps to one column.
    for (const QString &name : std::as_const(columnNames_)) {
        const int field = set->fieldIndex(name);
        if (field >= 0 && !columns_.contains(field))
            columns_.append(field);
    }
}

void RecordSetModel::syncCurrentRow(bool force)
{
    const RecordSet *set = recordSet();
    const int row = set ? set->recordNumber() - 1 : -1;
    if (row == currentRow_ && !force)
        return;
    // Stored before the signal, so that a slot calling back into setCurrentRow() finds the row
    // already current and stops.
    currentRow_ = row;
    emit currentRowChanged(row);
}

void RecordSetModel::recordsFollowingChanged(int firstRow)
{
    // Calculated fields such as a line number follow a record's position.
    const RecordSet *set = recordSet();
    if (!set || firstRow >= rows_ || columns_.isEmpty())
        return;
    // One calculated column is enough to redraw the rows down to the end; without one, nothing is
    // sent.
    for (int column = 0; column < columns_.size(); ++column) {
        if (set->fields().value(columns_[column]).calculated) {
            emit dataChanged(index(firstRow, 0), index(rows_ - 1, int(columns_.size()) - 1));
            return;
        }
    }
}

} // namespace redeem::ui
