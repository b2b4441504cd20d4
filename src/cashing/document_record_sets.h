#pragma once

#include "platform/data/record_set.h"

#include <memory>

namespace redeem::sql {
class Connection;
}

namespace redeem::cashing {

// The document's working copies on the first connection: the headers, the
// lines of the current header, and the account and department look-ups.
// Every move of the header cursor reloads the lines from the database.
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

  private:
    void loadLinesOfCurrentHeader();

    std::unique_ptr<data::RecordSet> master_;
    std::unique_ptr<data::RecordSet> lines_;
    std::unique_ptr<data::RecordSet> accounts_;
    std::unique_ptr<data::RecordSet> departments_;
};

} // namespace redeem::cashing
