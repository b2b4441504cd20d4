#pragma once

#include <QDialog>
#include <QString>

namespace redeem::dialogs {

class MonthCalendar;

// The date picker "日期選擇": a small modal dialog holding a month calendar.
// A double-click on the calendar (or Enter) accepts the date it frames; the
// caller then reads that date as text in a format it names. Each use takes a
// fresh dialog, which disposes of itself once the caller has read it.
class TFormGetDate : public QDialog {
    Q_OBJECT

  public:
    // Creates a fresh dialog, owned by no window, and makes it the one that
    // Instance() names.
    static TFormGetDate *CreateInstance();
    // The dialog CreateInstance made last; null once it has been disposed.
    static TFormGetDate *Instance();
    // Whether the last dialog shown was accepted; module-wide.
    static bool Accepted();

    // Shows the dialog modally and returns Accepted(). Disposal is asked
    // for on the way out, so the caller reads DateText before its handler
    // returns to the event loop.
    bool RunModal();
    // The current date written after `format` ("YYYY", "MM", "DD", and "/"
    // for the date separator of the dialog's locale; see platform/text/date_text.h).
    // The dialog's locale is the user's unless set with setLocale().
    QString DateText(const QString &format) const;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    TFormGetDate();
    void acceptDate();

    MonthCalendar *bsSkinMonthCalendar1;
};

} // namespace redeem::dialogs
