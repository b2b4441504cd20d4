#include "dialogs/tformgetdate.h"

#include "dialogs/month_calendar.h"
#include "framework/skin.h"
#include "platform/text/date_text.h"

#include <QBoxLayout>
#include <QPointer>

namespace redeem::dialogs {

namespace {

bool pickerAccepted = false;
QPointer<TFormGetDate> formGetDate;

// The date the dialog is designed with; it opens on it every time, whatever
// today or the document's date is.
const QDate designedDate(2005, 2, 26);

} // namespace

TFormGetDate *TFormGetDate::CreateInstance()
{
    formGetDate = new TFormGetDate();
    return formGetDate;
}

TFormGetDate *TFormGetDate::Instance()
{
    return formGetDate;
}

bool TFormGetDate::Accepted()
{
    return pickerAccepted;
}

TFormGetDate::TFormGetDate()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormGetDate"));
    setWindowTitle(QStringLiteral("日期選擇"));
    framework::applySkin(this);

    bsSkinMonthCalendar1 = new MonthCalendar(this);
    bsSkinMonthCalendar1->setObjectName(QStringLiteral("bsSkinMonthCalendar1"));
    // Arial at 14 pixels; fontconfig maps Arial to Liberation Sans, and
    // Chinese month and day names take the Ming face.
    QFont font;
    font.setFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("AR PL UMing TW")});
    font.setPixelSize(14);
    bsSkinMonthCalendar1->setFont(font);
    bsSkinMonthCalendar1->setCurrentDate(designedDate);
    connect(bsSkinMonthCalendar1, &MonthCalendar::chosen, this, &TFormGetDate::acceptDate);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bsSkinMonthCalendar1);
    // The designed place is the window's outer corner and the designed size
    // its client area; a moved dialog is not centred by Qt.
    resize(311, 170);
    move(341, 242);
    bsSkinMonthCalendar1->setFocus();
}

bool TFormGetDate::RunModal()
{
    exec();
    // Asked for here rather than while closing: a request made inside
    // exec()'s own loop could be honoured before exec() returns.
    deleteLater();
    return pickerAccepted;
}

QString TFormGetDate::DateText(const QString &format) const
{
    return text::formatDate(bsSkinMonthCalendar1->currentDate(), format, locale());
}

void TFormGetDate::showEvent(QShowEvent *event)
{
    pickerAccepted = false;
    QDialog::showEvent(event);
}

void TFormGetDate::acceptDate()
{
    pickerAccepted = true;
    accept();
}

} // namespace redeem::dialogs
