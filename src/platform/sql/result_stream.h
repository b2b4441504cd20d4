#pragma once

#include "platform/sql/output_message.h"
#include "platform/sql/params.h"

#include <functional>

namespace redeem::sql::detail {

class StatementCore;
class TransactionCore;

// An open result of a statement within a transaction, fetched row by row
// into one reused row buffer. The transaction must outlive it.
class ResultStream {
  public:
    ResultStream(StatementCore &statement, TransactionCore &transaction, const Params &params);
    ~ResultStream();
    ResultStream(const ResultStream &) = delete;
    ResultStream &operator=(const ResultStream &) = delete;

    const QList<data::FieldDef> &fields() const { return output_.fields(); }
    // Rows from now on as `layout`'s fields; see OutputMessage::arrange.
    void arrange(const QList<data::FieldDef> &layout) { output_.arrange(layout); }
    // The next row into `row`; false, and the result closed, after the last.
    bool fetch(QList<QVariant> &row);
    // The next row packed into `row`; false, and the result closed, after the last.
    bool fetch(data::PackedValuesWriter &row);
    // Every row left, each packed into `row` and handed to `take` in turn:
    // rows are fetched a few dozen at a time, then packed and taken.
    void packAll(data::PackedValuesWriter &row, const std::function<void()> &take);

  private:
    bool next();
    bool nextInto(unsigned char *message);
    void close();

    const TransactionCore &transaction_;
    OutputMessage output_;
    fb::Ref<Firebird::IResultSet> results_;
    // One status for every fetch: a large result would otherwise make one a row.
    fb::Status fetchStatus_;
};

} // namespace redeem::sql::detail
