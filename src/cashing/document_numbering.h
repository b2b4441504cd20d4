#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace redeem::sql {
class Connection;
class Statement;
class Transaction;
} // namespace redeem::sql

namespace redeem::cashing {

class DocumentRecordSets;

// The per-date numbering of cashing documents on the second connection: a
// new document's date gets its counter row as soon as it is assigned, and
// the next number of a date is taken in one step that no other clerk can
// interleave with.
class DocumentNumbering {
  public:
    // The second connection, connected when first asked for.
    using ConnectionSource = std::function<sql::Connection &()>;

    DocumentNumbering(DocumentRecordSets &sets, ConnectionSource connection);
    ~DocumentNumbering();
    DocumentNumbering(const DocumentNumbering &) = delete;
    DocumentNumbering &operator=(const DocumentNumbering &) = delete;

    // The next number of `date` ("YYYY/MM/DD") from the counter table
    // `tableName`, which can only be TEMP_REDEEMID: the date's eight digits
    // and the sequence with at least four digits, never a number stored for
    // that date (a counter behind the stored numbers moves past them). A
    // date without a counter row gets one first. A counter row another
    // program holds for a whole lock wait, or a date with several counter
    // rows, is refused with an error that says so; nothing is handed out
    // then. Clerks queued on the row each get their number in turn.
    QString GetNextBillId(const QString &tableName, const QString &date);
    // Prepares the statement that takes a number on `connection` within
    // `transaction`, ahead of the first save.
    void prepareIn(sql::Connection &connection, sql::Transaction &transaction);

  private:
    void CDS_RedeemMasterBILL_DATEValidate();
    // Creates the counter row of `date` unless it exists; a row another
    // clerk creates at the same moment counts as existing.
    void ensureCounterRow(const QString &date);
    // Raises the error that names the repair when `date` has several
    // counter rows; returns otherwise.
    static void refuseSeveralCounters(sql::Connection &connection, const QString &date);

    // The statement that takes a number, prepared once for the connection
    // it runs on.
    sql::Statement &takeOn(sql::Connection &connection);

    DocumentRecordSets &sets_;
    ConnectionSource connection_;
    sql::Connection *takeConnection_ = nullptr;
    std::unique_ptr<sql::Statement> take_;
};

} // namespace redeem::cashing
