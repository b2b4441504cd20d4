#pragma once

#include "platform/data/deferred_rows.h"
#include "platform/data/record_set.h"
#include "platform/sql/cursor.h"

#include <QByteArray>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace redeem::sql {
class Connection;
class Transaction;
} // namespace redeem::sql

namespace redeem::cashing {

// The stored headers as the window reads them: the first page of documents
// at once, the numbers of all the others behind it, and a document's header
// only when it is read, all from one snapshot taken when the headers are
// opened or re-read. The window so shows the documents as they stood then,
// as a copy fetched whole would, without fetching a long history nobody
// looks at.
class HeaderHistory {
  public:
    explicit HeaderHistory(sql::Connection &connection);
    ~HeaderHistory();
    HeaderHistory(const HeaderHistory &) = delete;
    HeaderHistory &operator=(const HeaderHistory &) = delete;

    // Starts a new snapshot and gives the first documents by number.
    data::RecordSet::Provider firstPage();
    // The other documents: their numbers in order, their headers by page.
    data::DeferredRows otherDocuments();

    // Reads one slice of the stored numbers, so that they come in while the
    // window waits for the clerk; false once all are read.
    bool readSomeNumbers();

    // The snapshot the headers are read in; none before they are opened,
    // nor once a history that fits in the first page is read.
    sql::Transaction *snapshot() { return snapshot_.get(); }
    // Ends the snapshot when the first page held every document: nothing
    // is left to read in it.
    void endSnapshotIfAllRead();

  private:
    void startSnapshot();
    // Reads up to `rows` numbers of the scan; true while more remain.
    bool scan(int rows);
    void finishScan();
    QStringList nextNumbers(int count);
    data::PackedTable headersOf(const QStringList &numbers);

    sql::Connection &connection_;
    std::unique_ptr<sql::Transaction> snapshot_;
    // Opened with the first slice read, so that opening waits for nothing
    // it does not show.
    std::optional<sql::Cursor> scan_;
    // The numbers after the first page: while scanned, as found; then in
    // order and handed out from the front. Numbers of digits are kept as
    // keyed ids (see keyed_id.h), 8 bytes each; the rare others as Big5.
    std::deque<quint64> digitNumbers_;
    std::vector<QByteArray> otherNumbers_;
    std::size_t nextOther_ = 0;
    QByteArray lastOfPage_;
    std::optional<quint64> lastOfPageId_;
    bool scanned_ = true;
    bool wholeInFirstPage_ = false;
    QList<data::FieldDef> layout_;
};

} // namespace redeem::cashing
