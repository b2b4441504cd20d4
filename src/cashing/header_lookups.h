#pragma once

#include "handoff/voucher_info.h"
#include "platform/sql/statement.h"

#include <QString>

namespace redeem::sql {
class Connection;
}

namespace redeem::cashing {

// What the header shows beside the document's own fields.
struct HeaderLookup {
    // The name of the document's department; empty when none has its number.
    QString departmentName;
    // The voucher made from the document (the first one, when there are
    // several).
    handoff::VoucherInfo voucher;
};

// Reads both with one statement, prepared on first use and kept for the
// window: each showing of a header is one request to the server, however far
// away it is. Department numbers are matched exactly; the document number is
// bound, never written into the statement.
class HeaderLookups {
  public:
    explicit HeaderLookups(sql::Connection &connection);

    HeaderLookup find(const QString &departmentNumber, const QString &documentNumber);

  private:
    sql::Statement statement_;
};

} // namespace redeem::cashing
