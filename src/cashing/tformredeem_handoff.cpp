// The cashing window's hand-offs to the suite: the voucher step after a save
// and on "傳票拋轉", the voucher boxes, "傳票開啟" and the print command.

#include "cashing/tformredeem.h"
#include "handoff/report_printing.h"
#include "handoff/voucher_transfer.h"
#include "handoff/voucher_viewing.h"
#include "platform/os/detached_program_launcher.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

namespace redeem::cashing {

void TFormRedeem::connectHandOffs()
{
    programs_ =
        env_.programs ? env_.programs : std::make_shared<os::DetachedProgramLauncher>(hostDirectory());
    voucherTransfer_ = std::make_unique<handoff::VoucherTransfer>(*connection1_, *programs_, boxes(), this);
    saving_->setTransferVoucher([this] { TransferVoucher(); });
    connect(content_.SpeedButton8, &QToolButton::clicked, this,
            [this] { runCommand([this] { SpeedButton8Click(); }, content_.SpeedButton8->text()); });
    connect(content_.SpeedButton13, &QToolButton::clicked, this,
            [this] { runCommand([this] { SpeedButton13Click(); }, content_.SpeedButton13->text()); });
}

QString TFormRedeem::currentDocumentNumber() const
{
    // A document still being entered has its provisional number; with no
    // document at all, the number is empty.
    return recordSets_->CDS_RedeemMaster().asString(QStringLiteral("MASTERBILLID"));
}

void TFormRedeem::TransferVoucher()
{
    // One look-up serves the transfer, which needs the voucher made before,
    // and the header shown after it, with the voucher as the transfer left
    // it: after a save, the one showing of the stored document.
    HeaderLookup found = lookUpHeader();
    found.voucher =
        voucherTransfer_->transfer(currentDocumentNumber(), CheckBox1->isChecked(), found.voucher);
    if (recordSets_->CDS_RedeemMaster().isOpen())
        showHeader(found);
}

void TFormRedeem::SpeedButton8Click()
{
    TransferVoucher();
}

void TFormRedeem::SpeedButton13Click()
{
    // What the box shows is what the library is given, typed over or empty.
    handoff::openVoucher(hostDirectory(), content_.ED_SourceID->text());
}

void TFormRedeem::SpeedButton2Click()
{
    TFormBaseData::SpeedButton2Click();
    handoff::printDocument(*programs_, objectName(), currentDocumentNumber());
}

} // namespace redeem::cashing
