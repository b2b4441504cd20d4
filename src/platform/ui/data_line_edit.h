#pragma once

#include "platform/ui/field_link.h"

#include <QLineEdit>

namespace redeem::ui {

// A line edit showing one field of the current record. Typing into it while
// the set is browsing starts editing; leaving it (Enter or focus) assigns
// the text, and a refused text gives way to the field's value again.
class DataLineEdit : public QLineEdit {
    Q_OBJECT

  public:
    DataLineEdit(data::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    FieldLink &link() { return link_; }

  private:
    void showField();

    FieldLink link_;
};

} // namespace redeem::ui
