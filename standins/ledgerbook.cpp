// libLedgerbook.so: stands in for the suite's voucher library
// "Ledgerbook.dll". Its entry ShowForm3 reads the voucher number that the
// caller handed over in "public.ini" of the host directory (key MASTERBILLID
// of section ACCBILL), records it, and shows that voucher's number in a modal
// window until the user closes it.

#include "hostfiles/host_file_names.h"
#include "platform/settings/ini_file.h"
#include "standin_record.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using namespace redeem;

void showVoucher(const QString &voucherNumber)
{
    QDialog window(QApplication::activeWindow());
    window.setObjectName(QStringLiteral("Ledgerbook"));
    window.setWindowTitle(QStringLiteral("傳票 (stand-in voucher library)"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("傳票編號: %1").arg(voucherNumber), &window));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &window);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    layout->addWidget(buttons);
    window.exec();
}

} // namespace

extern "C" __attribute__((visibility("default"))) void ShowForm3(void)
{
    const QString voucherNumber =
        settings::IniFile(standins::hostDirectory() + QString::fromLatin1(hostfiles::voucherHandOffFile))
            .readString(QStringLiteral("ACCBILL"), QStringLiteral("MASTERBILLID"), QString());
    standins::recordReceipt(QStringLiteral("Ledgerbook"), {{QStringLiteral("MASTERBILLID"), voucherNumber}});
    // Only a caller with a widget application can be shown a window.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        showVoucher(voucherNumber);
}
