#pragma once

#include <QComboBox>

namespace redeem::ui {

// A combo box that assistive tools read by the name of its label (its
// accessible name), with its current text as the value: on this platform
// the toolkit names a combo box by its current text, so a reader would
// never say which choice it is.
class NamedComboBox : public QComboBox {
    Q_OBJECT

  public:
    explicit NamedComboBox(QWidget *parent = nullptr);
};

} // namespace redeem::ui
