#pragma once

#include "platform/sql/positional_sql.h"
#include "platform/sql/row_values.h"
#include "platform/sql/statement.h"

#include <QStringList>

#include <memory>

namespace redeem::sql {
class Connection;
class Transaction;
} // namespace redeem::sql

namespace redeem::cashing {

// The statements of a save, each one request to the server whatever the
// distance: the account and its held cheques read before it (see
// readAccount()), the header with the check that its number is free and the
// saving it becomes, and the ticked lines many at a time. Firebird 3 has no
// batch interface; an EXECUTE BLOCK with a few hundred parameters carries
// many lines in one execute. Prepared once per window and connection: ahead
// of the first save (prepareIn), or by it.
class SaveStatements {
  public:
    // Lines one line statement stores; a last block of fewer is filled up
    // with lines that are skipped.
    static constexpr int linesPerBlock = 100;
    // The columns of a line, in the order a line's values are given; the
    // document number, shared by every line, comes first.
    static const QStringList &lineColumns();
    // The header's columns, in the order its values are named.
    static const QStringList &headerColumns();

    // The header statement: given a value for each header column, it stores
    // the header unless a stored header or stored lines hold its number, and
    // answers whether they did (TAKEN 1) and otherwise the saving just
    // written (WRITTEN).
    static sql::PositionalSql headerSql();
    // The line statement for `lines` lines.
    static sql::PositionalSql linesSql(int lines);

    // The statements for saving on `connection`, prepared on first use.
    sql::Statement &account(sql::Connection &connection);
    sql::Statement &header(sql::Connection &connection);
    sql::Statement &lines(sql::Connection &connection);
    // Prepares the three on `connection` within `transaction`.
    void prepareIn(sql::Connection &connection, sql::Transaction &transaction);

  private:
    void useConnection(sql::Connection &connection);

    sql::Connection *connection_ = nullptr;
    std::unique_ptr<sql::Statement> account_;
    std::unique_ptr<sql::Statement> header_;
    std::unique_ptr<sql::Statement> lines_;
};

// The values of one line block: the number once, then each line's values
// at its slot; a slot left empty is skipped by the statement.
class LineBlockValues {
  public:
    LineBlockValues();

    void setNumber(std::string_view big5);
    // Line `slot`'s values, given as a line insert's: the number first,
    // which is left out.
    void setLine(int slot, const sql::RowValues &line);
    // Empties the slots from `slot` on.
    void clearFrom(int slot);
    const sql::RowValues &values() const { return values_; }

  private:
    sql::RowValues values_;
};

} // namespace redeem::cashing
