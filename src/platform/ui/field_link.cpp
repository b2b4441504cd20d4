#include "platform/ui/field_link.h"

#include "platform/data/field_value.h"

namespace redeem::ui {

using data::DataSource;
using data::RecordSet;

FieldLink::FieldLink(DataSource *source, const QString &fieldName, QObject *parent)
    : QObject(parent), source_(source), fieldName_(fieldName)
{
    connect(source, &DataSource::dataChanged, this, [this](int field) {
        const RecordSet *set = recordSet();
        if (!typing_ && (field < 0 || (set && field == set->fieldIndex(fieldName_))))
            emit fieldChanged();
    });
    connect(source, &DataSource::stateChanged, this, [this] {
        const RecordSet *set = recordSet();
        // Leaving the edit any other way than through this link (a cancel,
        // a close) drops what was typed.
        if (!set || !set->isEditing())
            stopTyping();
    });
    connect(source, &DataSource::recordsReset, this, &FieldLink::followRecordSet);
    followRecordSet();
}

FieldLink::~FieldLink()
{
    if (registeredWith_)
        registeredWith_->removeRecordUpdaters(this);
}

QString FieldLink::text() const
{
    const RecordSet *set = recordSet();
    if (!set || set->fieldIndex(fieldName_) < 0)
        return {};
    try {
        return data::displayText(set->valueAt(set->recordNumber() - 1, set->fieldIndex(fieldName_)));
    } catch (const std::exception &) {
        // A failing calculation shows nothing; showing cannot report it.
        return {};
    }
}

bool FieldLink::canModify() const
{
    const RecordSet *set = recordSet();
    const int field = set ? set->fieldIndex(fieldName_) : -1;
    return field >= 0 && set->isOpen() && set->canModify() && !set->fields()[field].calculated;
}

bool FieldLink::startTyping()
{
    if (typing_)
        return true;
    if (!canModify()) {
        emit fieldChanged();
        return false;
    }
    // Marked first: entering edit state sends notices that must not wipe
    // out what the user has just typed.
    typing_ = true;
    RecordSet *set = recordSet();
    if (!runner_([set] { set->edit(); }))
        stopTyping();
    return typing_;
}

bool FieldLink::finishTyping()
{
    if (!typing_)
        return true;
    if (runner_([this] { assignTypedValue(); }))
        return true;
    stopTyping();
    return false;
}

bool FieldLink::assign(const QVariant &value)
{
    if (!startTyping())
        return false;
    const bool taken = runner_([this, &value] { recordSet()->setValue(fieldName_, value); });
    stopTyping();
    return taken;
}

void FieldLink::assignTypedValue()
{
    RecordSet *set = recordSet();
    if (set && typing_ && controlValue_) {
        const std::optional<QVariant> value = controlValue_();
        if (value)
            set->setValue(fieldName_, *value);
    }
    // Still typing until the value is taken, so a refusal keeps the text
    // for the user to correct.
    stopTyping();
}

void FieldLink::stopTyping()
{
    typing_ = false;
    emit fieldChanged();
}

void FieldLink::followRecordSet()
{
    RecordSet *set = recordSet();
    if (set == registeredWith_)
        return;
    if (registeredWith_)
        registeredWith_->removeRecordUpdaters(this);
    stopTyping();
    registeredWith_ = set;
    if (set)
        set->addRecordUpdater(this, [this] {
            if (typing_)
                assignTypedValue();
        });
}

} // namespace redeem::ui
