#include "platform/ui/data_memo.h"

namespace redeem::ui {

DataMemo::DataMemo(data::DataSource *source, const QString &fieldName, QWidget *parent)
    : QPlainTextEdit(parent), link_(source, fieldName)
{
    // Tab moves on to the next control, as in the suite's memos; a remark
    // holds no tab characters.
    setTabChangesFocus(true);
    link_.setControlValue([this] { return std::optional<QVariant>(toPlainText()); });
    connect(&link_, &FieldLink::fieldChanged, this, &DataMemo::showField);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            link_.startTyping();
    });
    showField();
}

void DataMemo::focusOutEvent(QFocusEvent *event)
{
    link_.finishTyping();
    QPlainTextEdit::focusOutEvent(event);
}

void DataMemo::showField()
{
    if (link_.isTyping() || toPlainText() == link_.text())
        return;
    showing_ = true;
    setPlainText(link_.text());
    showing_ = false;
}

} // namespace redeem::ui
