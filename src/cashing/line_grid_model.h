#pragma once

#include "platform/ui/record_set_model.h"

#include <functional>

namespace redeem::cashing {

// The document's lines as the line grid shows them. The tick column's text
// ("T" or "F") lies hidden under its pictures, so the model also tells
// screen readers whether a line is ticked.
class LineGridModel : public ui::RecordSetModel {
    Q_OBJECT

  public:
    static constexpr const char *tickField = "CHECKED";

    explicit LineGridModel(data::DataSource *source, QObject *parent = nullptr);

    // Where the model learns which stored document already holds a line's
    // cheque ticked (empty: none); such lines are drawn in a colour of their
    // own, and their tick cell names that document to the clerk and to
    // screen readers.
    void setCashedIn(std::function<QString(const QString &chkId)> cashedIn)
    {
        cashedIn_ = std::move(cashedIn);
    }

    // Whether `column` shows the field named exactly "CHECKED".
    bool isTickColumn(int column) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

  private:
    QString cashedIn(int row) const;

    std::function<QString(const QString &chkId)> cashedIn_;
};

} // namespace redeem::cashing
