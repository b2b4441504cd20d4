#pragma once

#include "hostfiles/diagnostic_log.h"
#include "platform/ui/message_boxes.h"

#include <functional>

namespace redeem::cashing {

// The window's message boxes, every failure they report also written to the
// diagnostic log: each warning and error box, with who saw it, doing what,
// on which document, and what the system itself said. Questions and notices
// pass through unrecorded.
class DiagnosticBoxes final : public ui::MessageBoxes {
  public:
    struct Context {
        QString user;
        QString operation;
        QString document;
    };
    static constexpr const char *windowName = "FormRedeem";

    DiagnosticBoxes(ui::MessageBoxes &shown, hostfiles::DiagnosticLog log, std::function<Context()> context);

    // Where the context comes from from now on (the window, once built).
    void setContext(std::function<Context()> context) { context_ = std::move(context); }

    int warning(QWidget *parent, const QString &text) override;
    int confirm(QWidget *parent, const QString &text) override;
    void notice(QWidget *parent, const QString &text) override;
    void error(QWidget *parent, const QString &text) override;
    int warningWithDetails(QWidget *parent, const QString &text, const Diagnosis &diagnosis) override;
    void errorWithDetails(QWidget *parent, const QString &text, const Diagnosis &diagnosis) override;

  private:
    void record(const QString &told, const Diagnosis &diagnosis) const;

    ui::MessageBoxes &shown_;
    hostfiles::DiagnosticLog log_;
    std::function<Context()> context_;
};

} // namespace redeem::cashing
