/*
 * Replaces the column headings of a record set model by titles looked up under the field's name
 * and makes its cells read-only, leaving the rest to the base class.
 */
#include "dialogs/search_result_model.h"

namespace redeem::dialogs {

void SearchResultModel::setTitles(const QHash<QString, QString> &titlesByField)
{
    // Titles from an earlier call are dropped, not merged.
    titles_.clear();
    for (auto it = titlesByField.cbegin(); it != titlesByField.cend(); ++it)
        titles_.insert(it.key().toUpper(), it.value());
    // Without columns the last section would be -1, which is no range to announce.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const data::RecordSet *set = recordSet();
    const int field = fieldOfColumn(section);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && set && field >= 0 &&
        field < set->fields().size()) {
        // Upper-cased like the stored keys, so a field "Name" finds the title given for "NAME".
        const auto title = titles_.constFind(set->fields()[field].name.toUpper());
        if (title != titles_.cend())
            return *title;
    }
    return ui::RecordSetModel::headerData(section, orientation, role);
}

Qt::ItemFlags SearchResultModel::flags(const QModelIndex &index) const
{
    // The dialog only browses; the caller's records are not edited here.
    return ui::RecordSetModel::flags(index) & ~Qt::ItemIsEditable;
}

} // namespace redeem::dialogs
