/*
 * Enables each button from its record set's state and turns a click into one record-set operation.
 * Notices from the data source lead to updateEnabled, which compares the situations that hold with
 * the button's own reasons. A click or a direct call enters runClick, where the runner wraps the
 * handler and the operation as one unit, so an exception from the handler keeps the operation from
 * running.
 */
#include "framework/data_command_button.h"

namespace redeem::framework {
namespace {

// An empty, read-only set in browse state gives 0x01 + 0x02 + 0x04 + 0x20 + 0x08 = 0x2F. A button
// with drNotEditing (0x08) is then disabled, one with only drEditing (0x10) stays enabled.
DisableReasons reasonsHolding(const data::RecordSet &set)
{
    DisableReasons reasons;
    if (set.isBof())
        reasons |= DisableReason::drBOF;
    if (set.isEof())
        reasons |= DisableReason::drEOF;
    if (!set.canModify())
        reasons |= DisableReason::drReadonly;
    // Both flags stand together only when the set holds no records.
    if (set.isBof() && set.isEof())
        reasons |= DisableReason::drEmpty;
    reasons |= set.isEditing() ? DisableReason::drEditing : DisableReason::drNotEditing;
    return reasons;
}

} // namespace

DataCommandButton::DataCommandButton(NavigateButton type, DisableReasons disableReasons,
                                     data::DataSource *source, QWidget *parent)
    : QToolButton(parent), type_(type), disableReasons_(disableReasons), source_(source)
{
    connect(source, &data::DataSource::stateChanged, this, &DataCommandButton::updateEnabled);
    connect(source, &data::DataSource::dataChanged, this, &DataCommandButton::updateEnabled);
    connect(source, &data::DataSource::recordsReset, this, &DataCommandButton::updateEnabled);
    connect(this, &QToolButton::clicked, this, &DataCommandButton::runClick);
    // The notices only tell of later changes, so the starting state is worked out here.
    updateEnabled();
}

void DataCommandButton::updateEnabled()
{
    const data::RecordSet *set = source_ ? source_->recordSet() : nullptr;
    setEnabled(set && set->isOpen() && !(reasonsHolding(*set) & disableReasons_));
}

void DataCommandButton::runClick()
{
    runner_([this] {
        if (clickHandler_)
            clickHandler_();
        // Looked up after the handler has run, so the operation acts on the set bound at that
        // moment.
        data::RecordSet *set = source_ ? source_->recordSet() : nullptr;
        if (set && set->isOpen())
            runOperation(*set);
    });
}

void DataCommandButton::runOperation(data::RecordSet &set) const
{
    switch (type_) {
    case NavigateButton::nbInsert:
        set.insert();
        break;
    case NavigateButton::nbDelete:
        set.deleteRecord();
        break;
    case NavigateButton::nbEdit:
        set.edit();
        break;
    case NavigateButton::nbPost:
        set.post();
        break;
    case NavigateButton::nbCancel:
        set.cancel();
        break;
    case NavigateButton::nbRefresh:
        set.refresh();
        break;
    case NavigateButton::nbFirst:
        set.first();
        break;
    case NavigateButton::nbPrior:
        set.prior();
        break;
    case NavigateButton::nbNext:
        set.next();
        break;
    case NavigateButton::nbLast:
        set.last();
        break;
    }
}

} // namespace redeem::framework
