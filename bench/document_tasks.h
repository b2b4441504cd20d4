#pragma once

#include "cashing/document_entry.h"
#include "cashing/document_numbering.h"
#include "cashing/document_record_sets.h"
#include "cashing/document_saving.h"
#include "cashing/header_lookups.h"
#include "hostfiles/sign_in.h"
#include "platform/sql/connection.h"
#include "platform/ui/message_boxes.h"

#include <QStringList>

namespace redeem::bench {

// Message boxes that keep what would have been shown; a benchmark that
// meets any has gone wrong.
class KeptMessages final : public ui::MessageBoxes {
  public:
    QStringList shown;

    int warning(QWidget *, const QString &text) override;
    int confirm(QWidget *, const QString &text) override;
    void notice(QWidget *, const QString &text) override;
    void error(QWidget *, const QString &text) override;
};

// A cashing document window without its widgets: the record sets on two
// attachments and the rules of entry, numbering and saving, wired as the
// window wires them. The voucher hand-off after a save is left out.
class DocumentDesk {
  public:
    explicit DocumentDesk(const sql::ConnectionParams &params);

    cashing::DocumentRecordSets &sets() { return sets_; }
    cashing::DocumentEntry &entry() { return entry_; }
    data::RecordSet &master() { return sets_.CDS_RedeemMaster(); }
    data::RecordSet &lines() { return sets_.CDS_RedeemSub(); }
    const QStringList &messages() const { return boxes_.shown; }
    void forgetMessages() { boxes_.shown.clear(); }

    // What the window shows after each command that changed the header: the
    // date, the department's name and the document's voucher.
    void showHeader();
    // A new document of `date`, before its account is chosen.
    void beginDocument(const QString &date);
    // Chooses the account: the candidate notes become the lines.
    void chooseAccount(const QString &account);

  private:
    sql::Connection connection1_;
    sql::Connection connection2_;
    KeptMessages boxes_;
    hostfiles::SignInValues signIn_;
    cashing::DocumentRecordSets sets_;
    cashing::DocumentEntry entry_;
    cashing::HeaderLookups lookups_;
    cashing::DocumentNumbering numbering_;
    cashing::DocumentSaving saving_;
};

} // namespace redeem::bench
