#pragma once

#include "cashing/cashed_cheques.h"
#include "cashing/save_statements.h"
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

    // The voucher hand-off that follows a save whenever the document is
    // stored afterwards: written, or an edited document whose older saving
    // stays; none until the hand-off is attached.
    void setTransferVoucher(std::function<void()> step) { transferVoucher_ = std::move(step); }

    // Writes the current header and its ticked lines; a failure is rolled
    // back and told to the clerk, never raised. Whether the document is
    // stored afterwards, in this saving or an earlier one.
    bool SaveDocument();

    // Prepares what a save runs, ahead of it, in one short transaction on
    // the save's connection: a clerk who has begun a document means to save
    // it, and far from the server the first save then costs no more
    // requests than the next. A failure here is left for the save to meet
    // and tell.
    void prepareAhead();

  private:
    void CDS_RedeemMasterBeforePost();
    void CDS_RedeemMasterAfterPost();
    void CDS_RedeemMasterBeforeDelete();
    void refuse(const QString &warning);
    // Asks before ticked cheques that another stored document holds are
    // cashed again; No stops the save before a number is taken.
    void confirmCashedCheques(const HeldCheques &held);
    // The connection the save writes on; none when it cannot be had.
    sql::Connection *saveConnection();
    // Asks before a document another clerk saved or deleted since this
    // window read it is replaced; No stops the save, the entries kept.
    void confirmOverwrite();
    // Whether the clerk agrees to replace (or store again) the document
    // stored under `number` as saving `stored`.
    bool overwriteAgreed(const QString &number, qint64 stored);
    // A save whose commit has been sent: the document, the saving stored
    // before it and the one it wrote, and how to reach the database again.
    struct PendingCommit {
        QString number;
        qint64 before;
        qint64 written;
        sql::ConnectionParams params;
    };
    enum class Attempt { Written, Declined, AskAgain };
    // One try at writing the document in one transaction that checks what
    // is stored; sets `pending` just before the commit goes out.
    Attempt writeDocument(sql::Connection &connection, std::optional<PendingCommit> &pending);
    // Whether an edited document's earlier saving stays stored when this
    // save writes nothing.
    bool earlierSavingStays() const;
    // Tells the clerk why a save failed; whether the document is stored.
    bool tellFailure(const std::exception &failure, const sql::Connection *connection,
                     const std::optional<PendingCommit> &pending);
    // Tells the clerk whether a save whose commit went unanswered is stored,
    // as the database says once it is reached again; whether it is.
    bool tellCommitOutcome(const PendingCommit &pending, const QString &how);

    DocumentRecordSets &sets_;
    sql::Connection &connection1_;
    ConnectionSource connection2_;
    DocumentNumbering &numbering_;
    ui::MessageBoxes &boxes_;
    QWidget *parent_;
    std::function<void()> transferVoucher_;
    SaveStatements statements_;
    // What the post being saved is: a new document, which must not meet a
    // stored one, or an edit of the saving `agreedVersion_`, the one the
    // clerk read or agreed to replace.
    bool newDocument_ = false;
    qint64 agreedVersion_ = 0;
};

} // namespace redeem::cashing
