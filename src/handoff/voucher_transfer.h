#pragma once

#include "handoff/voucher_info.h"

#include <QString>

class QWidget;

namespace redeem::os {
class ProgramLauncher;
}
namespace redeem::sql {
class Connection;
}
namespace redeem::ui {
class MessageBoxes;
}

namespace redeem::handoff {

// The voucher step of a stored cashing document, given its number. With the
// accounting link on, the suite's voucher program is handed the document,
// after a question when a voucher of it exists already; with the link off,
// the voucher made from it is removed from both voucher tables at once.
class VoucherTransfer {
  public:
    VoucherTransfer(sql::Connection &connection, os::ProgramLauncher &programs, ui::MessageBoxes &boxes,
                    QWidget *parent = nullptr);

    // `voucher` is the document's voucher as just looked up, the first one
    // when there are several; the voucher as the transfer leaves it comes
    // back. A delete that fails raises the database's error, and the voucher
    // tables stay as they were; a voucher program that cannot be started is
    // not an error.
    VoucherInfo transfer(const QString &documentNumber, bool linked, const VoucherInfo &voucher);

  private:
    void startVoucherProgram(const QString &documentNumber);
    void removeVoucher(const QString &voucherNumber);

    sql::Connection &connection_;
    os::ProgramLauncher &programs_;
    ui::MessageBoxes &boxes_;
    QWidget *parent_;
};

} // namespace redeem::handoff
