#include "cashing/line_grid_model.h"

#include "cashing/cashed_cheques.h"
#include "platform/data/field_value.h"
#include "platform/data/record_set.h"

#include <QColor>

namespace redeem::cashing {
namespace {

// Lines whose cheque another document holds stand out from the rest.
const QColor cashedColour(0xFF, 0xD8, 0xA8);

} // namespace

LineGridModel::LineGridModel(data::DataSource *source, QObject *parent) : RecordSetModel(source, parent) {}

bool LineGridModel::isTickColumn(int column) const
{
    const data::RecordSet *set = recordSet();
    const int field = fieldOfColumn(column);
    // Only the field of exactly this name ticks, as the grid's handlers ask.
    return set && field >= 0 && field < set->fields().size() &&
           set->fields()[field].name == QLatin1String(tickField);
}

QString LineGridModel::cashedIn(int row) const
{
    const data::RecordSet *set = recordSet();
    if (!cashedIn_ || !set || row < 0 || row >= set->recordCount())
        return {};
    return cashedIn_(data::heldText(set->valueAt(row, set->fieldIndex(QStringLiteral("CHK_ID")))));
}

QVariant LineGridModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::BackgroundRole || role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
        const QString holder = cashedIn(index.row());
        if (holder.isEmpty())
            return RecordSetModel::data(index, role);
        if (role == Qt::BackgroundRole)
            return cashedColour;
        return isTickColumn(index.column()) ? QVariant(cashedMark(holder)) : QVariant();
    }
    if (!isTickColumn(index.column()) || (role != Qt::CheckStateRole && role != Qt::AccessibleTextRole))
        return RecordSetModel::data(index, role);
    // A line is drawn ticked only when its text is exactly "T".
    const bool ticked = RecordSetModel::data(index, Qt::DisplayRole).toString() == QStringLiteral("T");
    if (role == Qt::CheckStateRole)
        return ticked ? Qt::Checked : Qt::Unchecked;
    return ticked ? QStringLiteral("已勾選") : QStringLiteral("未勾選");
}

Qt::ItemFlags LineGridModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = RecordSetModel::flags(index);
    // Checkable for screen readers; the window itself flips the tick.
    return isTickColumn(index.column()) && flags != Qt::NoItemFlags ? flags | Qt::ItemIsUserCheckable : flags;
}

} // namespace redeem::cashing
