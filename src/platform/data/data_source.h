#pragma once

#include "platform/data/record_set.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace redeem::data {

// The binding between one record set (or none) and the views that show it:
// grids, edits, command buttons. It passes the set's notices on, so views
// can be pointed at another set in one place, and adds `dataChanged`, the
// one notice a window's data-change handler needs.
class DataSource : public QObject {
    Q_OBJECT

  public:
    explicit DataSource(RecordSet *recordSet = nullptr, QObject *parent = nullptr);

    RecordSet *recordSet() const { return recordSet_; }
    // Binding another set resets every view; a null set unbinds.
    void setRecordSet(RecordSet *recordSet);
    // The state of the bound set; closed when none is bound.
    RecordSetState state() const { return state_; }

  signals:
    void stateChanged(redeem::data::RecordSetState oldState, redeem::data::RecordSetState newState);
    // Anything shown may differ: the set was opened, moved, changed, or a
    // field was assigned (`field` is its position, -1 for the whole record).
    // Not sent while the set is closed.
    void dataChanged(int field);
    void recordsAboutToReset();
    void recordsReset();
    void recordAboutToBeInserted(int row);
    void recordsAboutToBeAppended(int first, int last);
    void recordsAppended(int first, int last);
    void recordInserted(int row);
    void recordAboutToBeRemoved(int row);
    void recordRemoved(int row);
    void recordChanged(int row, int field);
    void cursorMoved(int row);

  private:
    void connectTo(RecordSet *recordSet);
    void disconnectFrom();
    void forgetDestroyedSet();
    void followState(RecordSetState oldState, RecordSetState newState);
    void announceData(int field);

    QPointer<RecordSet> recordSet_;
    QList<QMetaObject::Connection> connections_;
    RecordSetState state_ = RecordSetState::Closed;
};

} // namespace redeem::data
