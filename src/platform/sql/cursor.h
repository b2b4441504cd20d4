#pragma once

#include "platform/data/field.h"
#include "platform/sql/params.h"

#include <QList>
#include <QVariant>

#include <memory>

namespace redeem::sql {

namespace detail {
class ResultStream;
class StatementCore;
class TransactionCore;
} // namespace detail

// A query's rows one at a time, for results too large to hold at once. A
// cursor opened without an explicit transaction runs in its own, committed
// when the last row has been read or the cursor is closed.
class Cursor {
  public:
    ~Cursor();
    Cursor(Cursor &&) noexcept;
    Cursor &operator=(Cursor &&) = delete;

    const QList<data::FieldDef> &fields() const { return fields_; }
    // Moves to the next row; false after the last one.
    bool next();
    // The values of the current row, in the order of fields().
    const QList<QVariant> &row() const { return row_; }
    void close();

  private:
    friend class Statement;
    Cursor(std::shared_ptr<detail::StatementCore> statement,
           std::shared_ptr<detail::TransactionCore> transaction, bool ownsTransaction, const Params &params);

    std::shared_ptr<detail::StatementCore> statement_;
    std::shared_ptr<detail::TransactionCore> transaction_;
    bool ownsTransaction_ = false;
    std::unique_ptr<detail::ResultStream> stream_;
    QList<data::FieldDef> fields_;
    QList<QVariant> row_;
};

} // namespace redeem::sql
