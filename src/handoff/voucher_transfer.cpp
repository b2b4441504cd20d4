#include "handoff/voucher_transfer.h"

#include "handoff/sibling_names.h"
#include "platform/os/program_launcher.h"
#include "platform/sql/connection.h"
#include "platform/sql/transaction.h"
#include "platform/ui/message_boxes.h"

#include <optional>

namespace redeem::handoff {
namespace {

const QString retransferQuestion = QStringLiteral("傳票已拋轉是否確定重拋. now?");

const QString voucherOfDocument = QStringLiteral("SELECT masterbillid,SOURCE_ID FROM ACC_MAIN \n"
                                                 " WHERE SOURCE_ID = :SOURCE_ID\n"
                                                 " and SOURCE_FLAG = 'S' ");
const QString deleteVoucherHead = QStringLiteral("delete from ACC_MAIN where MASTERBILLID = :MASTERBILLID");
const QString deleteVoucherRows = QStringLiteral("delete from ACC_MAST where MASTERBILLID = :MASTERBILLID");

// The number of the first voucher made from the document, if any.
std::optional<QString> existingVoucher(sql::Connection &connection, const QString &documentNumber)
{
    const data::RecordTable found = connection.query(voucherOfDocument, {{"SOURCE_ID", documentNumber}});
    if (found.rows.isEmpty() || found.rows.first().value(0).isNull())
        return std::nullopt;
    return found.rows.first().value(0).toString();
}

} // namespace

VoucherTransfer::VoucherTransfer(sql::Connection &connection, os::ProgramLauncher &programs,
                                 ui::MessageBoxes &boxes, QWidget *parent)
    : connection_(connection), programs_(programs), boxes_(boxes), parent_(parent)
{
}

void VoucherTransfer::transfer(const QString &documentNumber, bool linked)
{
    const std::optional<QString> voucher = existingVoucher(connection_, documentNumber);
    if (!linked) {
        if (voucher)
            removeVoucher(*voucher);
        return;
    }
    // The voucher program decides what becomes of a voucher made before.
    if (!voucher || boxes_.confirm(parent_, retransferQuestion) == ui::ResultYes)
        startVoucherProgram(documentNumber);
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
