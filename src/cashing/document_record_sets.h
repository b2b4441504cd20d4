#pragma once

#include "platform/data/record_set.h"

#include <memory>

class QTimer;

namespace redeem::sql {
class Connection;
class Transaction;
} // namespace redeem::sql

namespace redeem::cashing {

class HeaderHistory;

// The document's working copies on the first connection: the headers, the
// lines of the current header, and the account and department look-ups.
// Every move of the header cursor reloads the lines from the database. The
// headers open on the first documents; the numbers of the others come in
// behind them while the event loop waits (see HeaderHistory).
class DocumentRecordSets {
  public:
    explicit DocumentRecordSets(sql::Connection &connection);
    ~DocumentRecordSets();

    data::RecordSet &CDS_RedeemMaster() { return *master_; }
    data::RecordSet &CDS_RedeemSub() { return *lines_; }
    data::RecordSet &CDS_BankAccount() { return *accounts_; }
    data::RecordSet &CDS_AccDep() { return *departments_; }

    // Opens the headers (which loads the lines of the first one) and the
    // department look-up; the account look-up waits for its first drop-down.
    void open();
    // Takes the numbers of every stored document now, as the event loop
    // would in time.
    void readAllNumbers();

    // The saving of the current document this window shows: as read when
    // its lines were last loaded, or as this window last saved it; see
    // shownVersion.
    qint64 loadedVersion() const { return loadedVersion_; }
    void setLoadedVersion(qint64 version) { loadedVersion_ = version; }

  private:
    // In the snapshot the headers were just opened in, or in one of its own.
    void loadLinesOfCurrentHeader(sql::Transaction *opening = nullptr);
    void readNumbersInBackground();

    std::unique_ptr<HeaderHistory> history_;
    std::unique_ptr<QTimer> numbersReader_;
    std::unique_ptr<data::RecordSet> master_;
    std::unique_ptr<data::RecordSet> lines_;
    std::unique_ptr<data::RecordSet> accounts_;
    std::unique_ptr<data::RecordSet> departments_;
    sql::Connection &connection_;
    qint64 loadedVersion_ = 0;
    bool linesJustOpened_ = false;
    sql::Transaction *openingSnapshot_ = nullptr;
    // The snapshot the current document's lines are being read in.
    sql::Transaction *linesSnapshot_ = nullptr;
};

} // namespace redeem::cashing
