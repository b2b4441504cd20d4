#include "handoff/voucher_transfer.h"

#include "handoff/sibling_names.h"
#include "platform/os/program_launcher.h"
#include "platform/sql/connection.h"
#include "platform/sql/transaction.h"
#include "platform/ui/message_boxes.h"

namespace redeem::handoff {
namespace {

const QString retransferQuestion = QStringLiteral("傳票已拋轉是否確定重拋. now?");

const QString deleteVoucherHead = QStringLiteral("delete from ACC_MAIN where MASTERBILLID = :MASTERBILLID");
const QString deleteVoucherRows = QStringLiteral("delete from ACC_MAST where MASTERBILLID = :MASTERBILLID");

} // namespace

VoucherTransfer::VoucherTransfer(sql::Connection &connection, os::ProgramLauncher &programs,
                                 ui::MessageBoxes &boxes, QWidget *parent)
    : connection_(connection), programs_(programs), boxes_(boxes), parent_(parent)
{
}

VoucherInfo VoucherTransfer::transfer(const QString &documentNumber, bool linked, const VoucherInfo &voucher)
{
    if (!linked) {
        if (!voucher.exists)
            return voucher;
        removeVoucher(voucher.number);
        return {};
    }
    // The voucher program decides what becomes of a voucher made before.
    if (!voucher.exists || boxes_.confirm(parent_, retransferQuestion) == ui::ResultYes)
        startVoucherProgram(documentNumber);
    return voucher;
}

void VoucherTransfer::startVoucherProgram(const QString &documentNumber)
{
    // A document without a number gives no argument of its own, so the
    // program still learns the source kind in the place it expects it last.
    QStringList arguments;
    if (!documentNumber.isEmpty())
        arguments << documentNumber;
    arguments << QString::fromLatin1(cashingSourceFlag);
    programs_.start(QString::fromLatin1(voucherProgram), arguments);
}

void VoucherTransfer::removeVoucher(const QString &voucherNumber)
{
    // A voucher is never left with its head gone and its rows kept.
    sql::Transaction transaction(connection_);
    transaction.execute(deleteVoucherHead, {{"MASTERBILLID", voucherNumber}});
    transaction.execute(deleteVoucherRows, {{"MASTERBILLID", voucherNumber}});
    transaction.commit();
}

} // namespace redeem::handoff
