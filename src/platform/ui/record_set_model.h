#pragma once

#include "platform/data/data_source.h"
#include "platform/ui/command_runner.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QStringList>

class QItemSelectionModel;

namespace redeem::ui {

// The records of the set behind a data source as a table for Qt's views:
// one column per visible field or per field of a chosen list, titled by its
// label (its name when it has none), one row per record. Moving the current row moves the set's cursor
// and edits go through the set, so its validation and states apply.
class RecordSetModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit RecordSetModel(data::DataSource *source, QObject *parent = nullptr);

    // The fields shown, as columns in this order (names matched ignoring case; names the set
    // lacks are skipped); an empty list shows every visible field in field order. Survives
    // re-opens of the set; takes effect at once (a model reset).
    void setColumns(const QStringList &fieldNames);

    // Without a runner a failed command is only logged.
    void setCommandRunner(CommandRunner runner) { runner_ = runner ? std::move(runner) : runLoggingFailures; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Puts the record into edit state and assigns the field.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The row of the set's cursor; -1 when there is none.
    int currentRow() const { return currentRow_; }
    // Moves the set's cursor; returns whether it stands on the row afterwards.
    bool setCurrentRow(int row);
    // Field position of a column, -1 when out of range; column of a field
    // by name, -1 when it is not shown.
    int fieldOfColumn(int column) const;
    int columnOfField(const QString &fieldName) const;

    // Keeps a view's current row and the set's cursor in step both ways.
    void followCursor(QItemSelectionModel *selection);

    // The set behind the data source; null when none is bound.
    data::RecordSet *recordSet() const;

  signals:
    void currentRowChanged(int row);

  private:
    void takeColumns();
    // A forced notice puts a view back on the cursor after a reset.
    void syncCurrentRow(bool force = false);
    void recordsFollowingChanged(int firstRow);

    QPointer<data::DataSource> source_;
    CommandRunner runner_ = runLoggingFailures;
    QStringList columnNames_;
    QList<int> columns_;
    int rows_ = 0;
    int currentRow_ = -1;
};

} // namespace redeem::ui
