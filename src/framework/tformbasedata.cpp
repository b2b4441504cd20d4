/*
 * Builds the window's frame, checks rights against the permission table and steers how the window
 * is shown and closed. runFormCreate has to run before the first showing, because it fills
 * CDS_Power, which GetPower searches for FormShow and for the commands. Commands run inside
 * runCommand, which catches what they throw; requireRight relies on this when it ends a refused
 * command with SilentAbort. A window without the browse right is shown first and then closed by
 * Timer1, and that close goes through done like the others.
 */
#include "framework/tformbasedata.h"

#include "framework/skin.h"
#include "hostfiles/host_file_names.h"
#include "platform/data/saved_record_set_file.h"
#include "platform/ui/command_guard.h"
#include "platform/ui/wheel_to_arrow_filter.h"

#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace redeem::framework {
namespace {

constexpr QSize clientSize(792, 487);
constexpr int commandBarHeight = 53;
constexpr int marginWidth = 11;
constexpr int statusLineHeight = 21;
constexpr int browseCheckDelayMs = 1000;

QFrame *panel(const char *name, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

} // namespace

TFormBaseData::TFormBaseData(const QString &windowName, const QString &caption, const QString &hostDirectory,
                             ui::MessageBoxes &boxes)
    : hostDirectory_(hostDirectory), boxes_(boxes),
      CDS_Power(std::make_unique<data::RecordSet>(QStringLiteral("CDS_Power")))
{
    setObjectName(windowName);
    setWindowTitle(caption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    applySkin(this);
    // The source starts without a record set, so the data buttons made below start disabled.
    DataSource1 = new data::DataSource(nullptr, this);
    connect(
        DataSource1, &data::DataSource::stateChanged, this,
        [this](data::RecordSetState, data::RecordSetState newState) { DataSource1StateChange(newState); });
    // The order is fixed: the command bar puts its buttons on a panel made by buildFrame, and the
    // action list reads the buttons made by buildCommandBar.
    buildFrame();
    buildCommandBar();
    buildActionList();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(browseCheckDelayMs);
    connect(Timer1, &QTimer::timeout, this, [this] { runCommand([this] { Timer1Timer(); }); });

    // Lives as long as the window, for its dialogs and boxes as well.
    new ui::WheelToArrowFilter(this);
}

TFormBaseData::~TFormBaseData() = default;

void TFormBaseData::buildFrame()
{
    resize(clientSize);
    bsSkinPanel1 = panel("bsSkinPanel1", this);
    bsSkinPanel1->setFixedHeight(commandBarHeight);
    bsSkinPanel5 = panel("bsSkinPanel5", bsSkinPanel1);
    // Placed by hand inside the bar, not by a layout. The last button ends at 589 + 45 = 634, just
    // within the width of 637.
    bsSkinPanel5->setGeometry(12, 4, 637, 47);
    bsSkinPanel2 = panel("bsSkinPanel2", this);
    bsSkinPanel2->setFixedWidth(marginWidth);
    bsSkinPanel3 = panel("bsSkinPanel3", this);
    bsSkinPanel3->setFixedWidth(marginWidth);
    bsSkinPanel4 = panel("bsSkinPanel4", this);
    bsSkinStatusPanel1 = new QLabel(this);
    bsSkinStatusPanel1->setObjectName(QStringLiteral("bsSkinStatusPanel1"));
    bsSkinStatusPanel1->setFixedHeight(statusLineHeight);

    // Aligned as the suite's windows are: the command bar on top, the status
    // line at the bottom, margins left and right, the content in between.
    auto *middle = new QHBoxLayout;
    // Only bsSkinPanel4 stretches. At the opening size it gets 792 - 2 x 11 = 770 by 487 - 53 - 21
    // = 413 pixels.
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(bsSkinPanel2);
    middle->addWidget(bsSkinPanel4, 1);
    middle->addWidget(bsSkinPanel3);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(bsSkinPanel1);
    frame->addLayout(middle, 1);
    frame->addWidget(bsSkinStatusPanel1);
}

void TFormBaseData::runFormCreate()
{
    // Kept out of the constructor, where a virtual call would not reach a derived window's
    // FormCreate.
    runCommand([this] { FormCreate(); }, QStringLiteral("開啟視窗"));
}

void TFormBaseData::FormCreate()
{
    const QString path = hostDirectory_ + QString::fromLatin1(hostfiles::permissionFile);
    // The provider holds its own copy of the path, so it does not depend on this call's local
    // variable.
    CDS_Power->setProvider([path](const data::ProviderCommand &) { return data::readSavedRecordSet(path); });
    CDS_Power->open();
}

int TFormBaseData::GetPower(const QString &windowName, const QString &rightField)
{
    data::RecordSet &power = *CDS_Power;
    const bool found = power.locate(QStringLiteral("Form_name"), windowName);
    // A right the table lacks is reported whether or not the window has a row.
    power.value(rightField);
    return found ? int(power.asInteger(rightField)) : 0;
}

void TFormBaseData::requireRight(const QString &rightField)
{
    // Only the exact value 1 grants the right; 0 and, say, 2 are both refused. An error from
    // GetPower passes through as an error, without the notice.
    if (GetPower(objectName(), rightField) == 1)
        return;
    boxes_.notice(this, QStringLiteral("權限不足...!"));
    throw SilentAbort();
}

bool TFormBaseData::runCommand(const std::function<void()> &command, const QString &operation)
{
    // A close inside a running 儲存F8 command is still logged under 儲存F8. The timer's command has no
    // name, so the close it causes can set 關閉. The guard puts the former name back however the
    // command ends.
    const QString outer = currentOperation_;
    if (outer.isEmpty())
        currentOperation_ = operation;
    const auto restore = qScopeGuard([this, outer] { currentOperation_ = outer; });
    return ui::runGuarded(boxes_, this, command);
}

void TFormBaseData::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window is no new showing.
    if (event->spontaneous())
        return;
    centreOnScreen();
    runCommand([this] { FormShow(); }, QStringLiteral("開啟視窗"));
}

void TFormBaseData::centreOnScreen()
{
    // The frame includes the title bar, and the available area leaves out task bars. A frame of
    // 800 x 520 in an area of 1920 x 1040 at the origin goes to (560, 260).
    QRect frame = frameGeometry();
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
}

void TFormBaseData::FormShow()
{
    // The show event is still being handled here, so the closing is left to the timer.
    if (GetPower(objectName(), QStringLiteral("S_BROWSE")) != 1)
        Timer1->start();
}

void TFormBaseData::Timer1Timer()
{
    // A QTimer repeats by default; left running, it could fire again while the notice is open and
    // bring up a second one.
    Timer1->stop();
    boxes_.notice(this, QStringLiteral("權限不足"));
    showMinimized();
    close();
}

QString TFormBaseData::statusText() const
{
    return bsSkinStatusPanel1->text();
}

void TFormBaseData::DataSource1StateChange(data::RecordSetState newState)
{
    switch (newState) {
    case data::RecordSetState::Browse:
        bsSkinStatusPanel1->setText(QStringLiteral("資料檢視狀態..."));
        break;
    case data::RecordSetState::Edit:
        bsSkinStatusPanel1->setText(QStringLiteral("資料編輯狀態..."));
        break;
    case data::RecordSetState::Insert:
        bsSkinStatusPanel1->setText(QStringLiteral("資料新增狀態..."));
        break;
    // A closed set leaves the last text standing.
    case data::RecordSetState::Closed:
        break;
    }
}

void TFormBaseData::SpeedButtonNClick()
{
    close();
}

void TFormBaseData::done(int result)
{
    // Every way of closing ends here, the title-bar close included; the
    // close handler runs once, before the modal run ends.
    if (!closing_) {
        // Set before the handler runs, so a close from within FormClose does not start it again.
        // It is not reset, so a later showing of the same window closes without the handler. A
        // failure in FormClose is caught by runCommand, and the window still closes.
        closing_ = true;
        runCommand([this] { FormClose(); }, QStringLiteral("關閉"));
    }
    QDialog::done(result);
}

void TFormBaseData::keyPressEvent(QKeyEvent *event)
{
    // Escape moves between the window's controls; it never closes the window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace redeem::framework
