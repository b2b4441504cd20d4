#include "platform/ui/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace redeem::ui {
namespace {

int runCentred(QMessageBox &box)
{
    box.adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = box.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
    return box.exec();
}

// Boxes without a title of their own carry the title of the window they
// speak for, not the program's name.
QString windowTitle(QWidget *parent)
{
    if (parent && !parent->window()->windowTitle().isEmpty())
        return parent->window()->windowTitle();
    return QApplication::applicationDisplayName();
}

// What the system said, behind Qt's "Show Details..." button: selectable,
// so that it can be copied.
void addDetails(QMessageBox &box, const Diagnosis &diagnosis)
{
    if (!diagnosis.isEmpty())
        box.setDetailedText(diagnosis.details());
}

} // namespace

int QtMessageBoxes::warning(QWidget *parent, const QString &text)
{
    return warningWithDetails(parent, text, {});
}

int QtMessageBoxes::warningWithDetails(QWidget *parent, const QString &text, const Diagnosis &diagnosis)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    addDetails(box, diagnosis);
    runCentred(box);
    return ResultOk;
}

int QtMessageBoxes::confirm(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    runCentred(box);
    return box.clickedButton() == yes ? ResultYes : ResultNo;
}

void QtMessageBoxes::notice(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, windowTitle(parent), text, QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    runCentred(box);
}

void QtMessageBoxes::error(QWidget *parent, const QString &text)
{
    errorWithDetails(parent, text, {});
}

void QtMessageBoxes::errorWithDetails(QWidget *parent, const QString &text, const Diagnosis &diagnosis)
{
    QMessageBox box(QMessageBox::Critical, windowTitle(parent), errorBoxText(text), QMessageBox::NoButton,
                    parent);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    // An error box whose text is the system's own needs no second copy.
    if (diagnosis.text != text || !diagnosis.codes.isEmpty())
        addDetails(box, diagnosis);
    runCentred(box);
}

} // namespace redeem::ui
