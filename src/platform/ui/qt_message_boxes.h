#pragma once

#include "platform/ui/message_boxes.h"

namespace redeem::ui {

// The message boxes as the user sees them: modal QMessageBox windows
// centred on the screen.
class QtMessageBoxes final : public MessageBoxes {
  public:
    int warning(QWidget *parent, const QString &text) override;
    int confirm(QWidget *parent, const QString &text) override;
    void notice(QWidget *parent, const QString &text) override;
    void error(QWidget *parent, const QString &text) override;
    int warningWithDetails(QWidget *parent, const QString &text, const Diagnosis &diagnosis) override;
    void errorWithDetails(QWidget *parent, const QString &text, const Diagnosis &diagnosis) override;
};

} // namespace redeem::ui
