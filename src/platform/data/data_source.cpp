/*
 * Passes the notices of the bound record set on to the views and follows those that may alter what
 * is shown with `dataChanged`. Binding another set, or losing the bound one, reaches the views as
 * a reset, so they need no separate path for it. The set's state is kept here as a copy, which
 * still gives the old state once the set is gone.
 */
#include "platform/data/data_source.h"

namespace redeem::data {

DataSource::DataSource(RecordSet *recordSet, QObject *parent) : QObject(parent)
{
    setRecordSet(recordSet);
}

void DataSource::setRecordSet(RecordSet *recordSet)
{
    if (recordSet == recordSet_)
        return;
    const RecordSetState oldState = state_;
    // Sent while the old set is still bound; `recordsReset` follows only when `recordSet_` and
    // `state_` both describe the new one, so a view that reads them in its handler never meets a
    // mixture.
    emit recordsAboutToReset();
    disconnectFrom();
    connectTo(recordSet);
    state_ = recordSet ? recordSet->state() : RecordSetState::Closed;
    emit recordsReset();
    // Swapping one open set for another sends no state change; views learn of it from the reset
    // and the announcement below.
    if (state_ != oldState)
        emit stateChanged(oldState, state_);
    announceData(-1);
}

void DataSource::connectTo(RecordSet *recordSet)
{
    recordSet_ = recordSet;
    if (!recordSet)
        return;
    // The handles are kept so that `disconnectFrom` cuts exactly these connections and no others
    // made to the same set.
    connections_ = {
        connect(recordSet, &QObject::destroyed, this, &DataSource::forgetDestroyedSet),
        connect(recordSet, &RecordSet::stateChanged, this, &DataSource::followState),
        connect(recordSet, &RecordSet::recordsAboutToReset, this, &DataSource::recordsAboutToReset),
        connect(recordSet, &RecordSet::recordsReset, this,
                [this] {
                    // The row notice goes first here and in the handlers below, so views have
                    // their rows in step before a data-change handler reads them.
                    emit recordsReset();
                    announceData(-1);
                }),
        connect(recordSet, &RecordSet::recordAboutToBeInserted, this, &DataSource::recordAboutToBeInserted),
        connect(recordSet, &RecordSet::recordInserted, this,
                [this](int row) {
                    emit recordInserted(row);
                    announceData(-1);
                }),
        // Rows that come in behind the shown one change nothing shown.
        connect(recordSet, &RecordSet::recordsAboutToBeAppended, this, &DataSource::recordsAboutToBeAppended),
        connect(recordSet, &RecordSet::recordsAppended, this, &DataSource::recordsAppended),
        connect(recordSet, &RecordSet::recordAboutToBeRemoved, this, &DataSource::recordAboutToBeRemoved),
        connect(recordSet, &RecordSet::recordRemoved, this,
                [this](int row) {
                    emit recordRemoved(row);
                    announceData(-1);
                }),
        connect(recordSet, &RecordSet::recordChanged, this,
                [this](int row, int field) {
                    emit recordChanged(row, field);
                    announceData(field);
                }),
        connect(recordSet, &RecordSet::cursorMoved, this,
                [this](int row) {
                    emit cursorMoved(row);
                    announceData(-1);
                }),
    };
}

void DataSource::disconnectFrom()
{
    for (const QMetaObject::Connection &connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    recordSet_ = nullptr;
}

void DataSource::forgetDestroyedSet()
{
    // The set is half destroyed here: only what this source remembers is used.
    const RecordSetState oldState = state_;
    emit recordsAboutToReset();
    // Qt itself drops the connections of a destroyed sender, so the handles are only forgotten.
    connections_.clear();
    recordSet_ = nullptr;
    state_ = RecordSetState::Closed;
    emit recordsReset();
    if (oldState != state_)
        emit stateChanged(oldState, state_);
}

void DataSource::followState(RecordSetState oldState, RecordSetState newState)
{
    // Stored before the signal, so that a handler asking `state()` gets the new state.
    state_ = newState;
    emit stateChanged(oldState, newState);
}

void DataSource::announceData(int field)
{
    // Unbinding ends here without a notice, as there is no set left to read.
    if (recordSet_ && recordSet_->isOpen())
        emit dataChanged(field);
}

} // namespace redeem::data
