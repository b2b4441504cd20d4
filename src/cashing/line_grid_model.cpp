#include "cashing/line_grid_model.h"

namespace redeem::cashing {

LineGridModel::LineGridModel(data::DataSource *source, QObject *parent) : RecordSetModel(source, parent) {}

bool LineGridModel::isTickColumn(int column) const
{
    const data::RecordSet *set = recordSet();
    const int field = fieldOfColumn(column);
    // Only the field of exactly this name ticks, as the grid's handlers ask.
    return set && field >= 0 && field < set->fields().size() &&
           set->fields()[field].name == QLatin1String(tickField);
}

QVariant LineGridModel::data(const QModelIndex &index, int role) const
{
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
