#pragma once

#include "platform/diagnosis.h"

#include <QString>

class QWidget;

namespace redeem::ui {

// Results of the skinned message box: 1 for "OK", 6 for "&Yes", 7 for "&No".
enum MessageResult : int { ResultOk = 1, ResultYes = 6, ResultNo = 7 };

// Every box the module shows goes through this interface, so that tests can
// read the texts and give the answers.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // Skinned warning: title "Warning", exclamation, one "OK"; returns 1.
    virtual int warning(QWidget *parent, const QString &text) = 0;
    // Skinned question: title "Confirm", "&Yes" (default) and "&No" (Escape);
    // returns 6 or 7.
    virtual int confirm(QWidget *parent, const QString &text) = 0;
    // The toolkit's plain notice: the text and one "OK", no icon.
    virtual void notice(QWidget *parent, const QString &text) = 0;
    // The report of an error that ended a command: stop icon and one "OK".
    virtual void error(QWidget *parent, const QString &text) = 0;

    // The same boxes for a failure, with what the system itself said under
    // the box's details, for the clerk to read out or copy; the failure is
    // also what the diagnostic log records.
    virtual int warningWithDetails(QWidget *parent, const QString &text, const Diagnosis &diagnosis)
    {
        static_cast<void>(diagnosis);
        return warning(parent, text);
    }
    virtual void errorWithDetails(QWidget *parent, const QString &text, const Diagnosis &diagnosis)
    {
        static_cast<void>(diagnosis);
        error(parent, text);
    }
};

// The text the error box shows: a full stop is added when the last
// character sorts after '.'.
QString errorBoxText(const QString &message);

} // namespace redeem::ui
