#pragma once

#include "platform/ui/field_link.h"

#include <QPlainTextEdit>

namespace redeem::ui {

// A multi-line text box showing one field of the current record; it starts
// editing and assigns its text as DataLineEdit does, when it loses focus.
class DataMemo : public QPlainTextEdit {
    Q_OBJECT

  public:
    DataMemo(data::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    FieldLink &link() { return link_; }

  protected:
    void focusOutEvent(QFocusEvent *event) override;

  private:
    void showField();

    FieldLink link_;
    // Set while the field is shown, so that only the user's changes count as typing.
    bool showing_ = false;
};

} // namespace redeem::ui
