#pragma once

#include "platform/ui/record_set_model.h"

#include <QHash>

namespace redeem::dialogs {

// The records the search dialog's grid shows, with the column titles the
// dialog gives after each search: a column is titled by the label of the
// field of the same name, so a result whose columns come in another order,
// or lack a calculated field, still carries the right labels.
class SearchResultModel : public ui::RecordSetModel {
    Q_OBJECT

  public:
    using ui::RecordSetModel::RecordSetModel;

    // Titles by field name, ignoring letter case; a column whose field is
    // not named keeps the title the set gives it.
    void setTitles(const QHash<QString, QString> &titlesByField);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

  private:
    QHash<QString, QString> titles_;
};

} // namespace redeem::dialogs
