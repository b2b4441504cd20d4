/*
 * Passes user edits to the FieldLink, which signals back when to show the field.
 */
#include "platform/ui/data_line_edit.h"

namespace redeem::ui {

DataLineEdit::DataLineEdit(data::DataSource *source, const QString &fieldName, QWidget *parent)
    : QLineEdit(parent), link_(source, fieldName)
{
    link_.setControlValue([this] { return std::optional<QVariant>(text()); });
    connect(&link_, &FieldLink::fieldChanged, this, &DataLineEdit::showField);
    // Unlike textChanged, textEdited ignores setText, so showField never starts typing.
    connect(this, &QLineEdit::textEdited, this, [this] { link_.startTyping(); });
    connect(this, &QLineEdit::editingFinished, this, [this] { link_.finishTyping(); });
    showField();
}

void DataLineEdit::showField()
{
    // Setting even an equal text would move the cursor.
    if (!link_.isTyping() && text() != link_.text())
        setText(link_.text());
}

} // namespace redeem::ui
