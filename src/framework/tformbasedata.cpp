#include "framework/tformbasedata.h"

#include "hostfiles/host_file_names.h"
#include "platform/data/record_set_error.h"
#include "platform/data/saved_record_set_file.h"
#include "platform/ui/command_guard.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace redeem::framework {

TFormBaseData::TFormBaseData(const QString &windowName, const QString &caption, const QString &hostDirectory,
                             ui::MessageBoxes &boxes)
    : hostDirectory_(hostDirectory), boxes_(boxes),
      CDS_Power(std::make_unique<data::RecordSet>(QStringLiteral("CDS_Power")))
{
    setObjectName(windowName);
    setWindowTitle(caption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    DataSource1 = new data::DataSource(nullptr, this);
    connect(DataSource1, &data::DataSource::stateChanged, this,
            [this](data::RecordSetState, data::RecordSetState newState) { DataSource1StateChange(newState); });
    buildFrame();
}

TFormBaseData::~TFormBaseData() = default;

void TFormBaseData::buildFrame()
{
    setFixedSize(792, 487);
    bsSkinPanel1 = new QFrame(this);
    bsSkinPanel1->setObjectName(QStringLiteral("bsSkinPanel1"));
    bsSkinPanel1->setGeometry(0, 0, 792, 53);
    bsSkinPanel5 = new QFrame(bsSkinPanel1);
    bsSkinPanel5->setObjectName(QStringLiteral("bsSkinPanel5"));
    bsSkinPanel5->setFrameShape(QFrame::StyledPanel);
    bsSkinPanel5->setGeometry(12, 4, 637, 47);
    bsSkinPanel2 = new QFrame(this);
    bsSkinPanel2->setObjectName(QStringLiteral("bsSkinPanel2"));
    bsSkinPanel2->setGeometry(0, 53, 11, 413);
    bsSkinPanel3 = new QFrame(this);
    bsSkinPanel3->setObjectName(QStringLiteral("bsSkinPanel3"));
    bsSkinPanel3->setGeometry(781, 53, 11, 413);
    bsSkinPanel4 = new QFrame(this);
    bsSkinPanel4->setObjectName(QStringLiteral("bsSkinPanel4"));
    bsSkinPanel4->setFrameShape(QFrame::Panel);
    bsSkinPanel4->setFrameShadow(QFrame::Raised);
    bsSkinPanel4->setGeometry(11, 53, 770, 413);
    bsSkinStatusPanel1 = new QLabel(this);
    bsSkinStatusPanel1->setObjectName(QStringLiteral("bsSkinStatusPanel1"));
    bsSkinStatusPanel1->setFrameShape(QFrame::Panel);
    bsSkinStatusPanel1->setFrameShadow(QFrame::Raised);
    bsSkinStatusPanel1->setGeometry(0, 466, 792, 21);
    bsSkinStatusPanel1->setAccessibleName(QStringLiteral("status"));
}

void TFormBaseData::runFormCreate()
{
    ui::runGuarded(boxes_, this, [this] { FormCreate(); });
}

void TFormBaseData::FormCreate()
{
    const QString path = hostDirectory_ + hostfiles::permissionFile;
    CDS_Power->setProvider([path](const data::ProviderCommand &) { return data::readSavedRecordSet(path); });
    CDS_Power->open();
}

int TFormBaseData::GetPower(const QString &windowName, const QString &rightField) const
{
    data::RecordSet &power = *CDS_Power;
    if (!power.isOpen())
        throw data::RecordSetError(power.name(), QStringLiteral("Cannot perform this operation on a closed dataset"));
    const int nameField = power.fieldIndex(QStringLiteral("Form_name"));
    const int rightIndex = power.fieldIndex(rightField);
    if (rightIndex < 0 || nameField < 0)
        throw data::RecordSetError(power.name(), QStringLiteral("Field '%1' not found")
                                                     .arg(rightIndex < 0 ? rightField : QStringLiteral("Form_name")));
    for (int row = 0; row < power.recordCount(); ++row) {
        if (power.valueAt(row, nameField).toString() != windowName)
            continue;
        const QVariant value = power.valueAt(row, rightIndex);
        return value.isValid() ? value.toInt() : 0;
    }
    return 0;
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
    case data::RecordSetState::Closed:
        break;
    }
}

void TFormBaseData::done(int result)
{
    // Every way of closing ends here, the title-bar close included; the
    // close handler runs once, before the modal run ends.
    if (!closing_) {
        closing_ = true;
        ui::runGuarded(boxes_, this, [this] { FormClose(); });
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
