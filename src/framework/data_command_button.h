#pragma once

#include "platform/data/data_source.h"
#include "platform/ui/command_runner.h"

#include <QFlags>
#include <QPointer>
#include <QToolButton>
#include <functional>

namespace redeem::framework {

// The record-set operation a data-aware command button runs.
enum class NavigateButton {
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh,
    nbFirst,
    nbPrior,
    nbNext,
    nbLast
};

// Situations of the bound record set in which a data-aware command button is
// disabled; a button is enabled exactly when none of its reasons holds.
enum class DisableReason {
    drBOF = 0x01,
    drEOF = 0x02,
    drReadonly = 0x04,
    drNotEditing = 0x08,
    drEditing = 0x10,
    drEmpty = 0x20,
};
Q_DECLARE_FLAGS(DisableReasons, DisableReason)
Q_DECLARE_OPERATORS_FOR_FLAGS(DisableReasons)

// A flat command-bar button bound to a data source: it follows the bound
// record set's notices to enable itself, and its click runs the button's own
// handler (the permission check) and then its record-set operation.
class DataCommandButton : public QToolButton {
    Q_OBJECT

  public:
    DataCommandButton(NavigateButton type, DisableReasons disableReasons, data::DataSource *source,
                      QWidget *parent = nullptr);

    // Runs before the operation; an error or a silent abort from it ends the click.
    void setClickHandler(std::function<void()> handler) { clickHandler_ = std::move(handler); }
    // Reports what a click raised; without one a failure is only logged.
    void setCommandRunner(ui::CommandRunner runner)
    {
        runner_ = runner ? std::move(runner) : ui::runLoggingFailures;
    }

    // The full click, also when the button is disabled: a function key runs
    // it in whatever state the record set is in.
    void runClick();

  private:
    void updateEnabled();
    void runOperation(data::RecordSet &set) const;

    NavigateButton type_;
    DisableReasons disableReasons_;
    QPointer<data::DataSource> source_;
    std::function<void()> clickHandler_;
    ui::CommandRunner runner_ = ui::runLoggingFailures;
};

} // namespace redeem::framework
