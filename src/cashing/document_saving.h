#pragma once

#include "platform/sql/connection_params.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace redeem::sql {
class Connection;
}
namespace redeem::ui {
class MessageBoxes;
}

namespace redeem::cashing {

class DocumentNumbering;
class DocumentRecordSets;

// Saving and deleting cashing documents, apart from any widget. Before the
// header posts, the document is checked against its lines and the account's
// balance and a new one is numbered; after it posts, the header and its
// ticked lines replace the stored copy in one transaction on the second
// connection, and the voucher step follows. Deleting asks first and removes
// the stored document with its vouchers' ACC_MAIN rows in one unit of work.
class DocumentSaving {
  public:
    using ConnectionSource = std::function<sql::Connection &()>;

    DocumentSaving(DocumentRecordSets &sets, sql::Connection &connection1, ConnectionSource connection2,
                   DocumentNumbering &numbering, ui::MessageBoxes &boxes, QWidget *parent = nullptr);
    DocumentSaving(const DocumentSaving &) = delete;
    DocumentSaving &operator=(const DocumentSaving &) = delete;

    // The voucher hand-off that follows every save, written, failed or
    // skipped; none until the hand-off is attached.
    void setTransferVoucher(std::function<void()> step) { transferVoucher_ = std::move(step); }

    // Writes the current header and its ticked lines; a failure is rolled
    // back and told to the clerk, never raised.
    void SaveDocument();

  private:
    void CDS_RedeemMasterBeforePost();
    void CDS_RedeemMasterAfterPost();
    void CDS_RedeemMasterBeforeDelete();
    void refuse(const QString &warning);
    // Asks before ticked cheques that another stored document holds are
    // cashed again; No stops the save before a number is taken.
    void confirmCashedCheques();
    // The connection the save writes on; none when it cannot be had.
    sql::Connection *saveConnection();
    // Asks before a document another clerk saved or deleted since this
    // window read it is replaced; No stops the save, the entries kept.
    void confirmOverwrite();
    // A save whose commit has been sent: the document and the saving that
    // the transaction wrote, and how to reach the database again.
    struct PendingCommit {
        QString number;
        qint64 version;
        sql::ConnectionParams params;
    };
    // Sets `pending` just before the commit goes out.
    void writeDocument(sql::Connection &connection, std::optional<PendingCommit> &pending);
    // Tells the clerk whether a save whose commit went unanswered is stored,
    // as the database says once it is reached again.
    void tellCommitOutcome(const PendingCommit &pending);

    DocumentRecordSets &sets_;
    sql::Connection &connection1_;
    ConnectionSource connection2_;
    DocumentNumbering &numbering_;
    ui::MessageBoxes &boxes_;
    QWidget *parent_;
    std::function<void()> transferVoucher_;
};

} // namespace redeem::cashing
