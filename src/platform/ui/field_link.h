#pragma once

#include "platform/data/data_source.h"
#include "platform/ui/command_runner.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace redeem::ui {

// Ties one control to one field of the current record behind a data source.
// It tells the control when to show the field again, puts a browsing set
// into edit state when the user starts typing, and assigns what the control
// holds when the user leaves it or, before that, when the set posts.
class FieldLink : public QObject {
    Q_OBJECT

  public:
    FieldLink(data::DataSource *source, const QString &fieldName, QObject *parent = nullptr);
    ~FieldLink() override;

    void setCommandRunner(CommandRunner runner) { runner_ = runner ? std::move(runner) : runLoggingFailures; }
    // What the control holds while the user types; std::nullopt when it
    // holds nothing to assign, so typing stops and the field is shown again.
    void setControlValue(std::function<std::optional<QVariant>()> value) { controlValue_ = std::move(value); }

    const QString &fieldName() const { return fieldName_; }
    data::RecordSet *recordSet() const { return source_ ? source_->recordSet() : nullptr; }
    // The field's text in the current record; empty without an open set,
    // a record or the field.
    QString text() const;
    // Whether the user may change the field: an open set that may be
    // modified, holding the field, which is not calculated.
    bool canModify() const;
    bool isTyping() const { return typing_; }

    // The user has begun to change the control. A set that may not be
    // changed refuses quietly, as a read-only field ignores keys; otherwise
    // a browsing set starts editing. Returns whether the typing goes on.
    bool startTyping();
    // The user left the control: assigns what it holds. A refused value is
    // reported and the field shown again. Returns whether it was taken.
    bool finishTyping();
    // The user picked a value (from a list): starts editing and assigns it
    // at once, like typing and leaving.
    bool assign(const QVariant &value);
    // Runs another command of the control under the same reporting.
    bool run(const std::function<void()> &command) { return runner_(command); }

  signals:
    // The control should show the field again.
    void fieldChanged();

  private:
    void assignTypedValue();
    void followRecordSet();
    void stopTyping();

    QPointer<data::DataSource> source_;
    QString fieldName_;
    CommandRunner runner_ = runLoggingFailures;
    std::function<std::optional<QVariant>()> controlValue_;
    QPointer<data::RecordSet> registeredWith_;
    bool typing_ = false;
};

} // namespace redeem::ui
