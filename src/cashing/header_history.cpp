/*
 * Serves the stored headers from one snapshot: a first page of full rows, then the sorted numbers
 * behind it, then the headers for whichever numbers are asked for. The provider from firstPage()
 * has to run first, since it opens the snapshot, keeps the field layout and notes the last number
 * shown, against which the scan filters. The scan fills two containers slice by slice,
 * finishScan() sorts them, and nextNumbers() merges them from the front.
 */
#include "cashing/header_history.h"

#include "platform/data/field_value.h"
#include "platform/data/keyed_id.h"
#include "platform/sql/connection.h"
#include "platform/sql/transaction.h"
#include "platform/text/big5.h"

#include <algorithm>
#include <cstring>

namespace redeem::cashing {
namespace {

// The documents shown first come by the primary key, a page of them; the
// numbers of the others are read in the order they lie in the database and
// ordered here: through the key, each number would fetch its row's data
// page anew once the table outgrows the page cache, ten times slower.
const QString firstPageStatement =
    QStringLiteral("select * from REDEEM_MASTER order by MASTERBILLID rows :PAGE_ROWS");
const QString numbersStatement = QStringLiteral("select MASTERBILLID from REDEEM_MASTER");
// Returns each row between the two ends, so stored numbers lying between those asked for come
// along too.
const QString pageStatement =
    QStringLiteral("select * from REDEEM_MASTER where MASTERBILLID between :FIRST_ID and :LAST_ID");
constexpr int pageRows = 64;
// Numbers read a slice at a time while the window waits for the clerk.
constexpr int numbersSlice = 20000;

// Firebird's order of texts: their bytes, the shorter as if padded with blanks.
bool textLess(const QByteArray &left, const QByteArray &right)
{
    // "A1" equals "A1 " here and precedes "A10", a blank (0x20) being less than '0' (0x30). The
    // bytes are compared unsigned, or Big5 lead bytes could count as negative and sort before
    // ASCII.
    const qsizetype length = std::max(left.size(), right.size());
    for (qsizetype at = 0; at < length; ++at) {
        const auto a = static_cast<unsigned char>(at < left.size() ? left[at] : ' ');
        const auto b = static_cast<unsigned char>(at < right.size() ? right[at] : ' ');
        if (a != b)
            return a < b;
    }
    return false;
}

QByteArray bytesOf(const QString &number)
{
    return big5::encode(number, QStringLiteral("REDEEM_MASTER.MASTERBILLID"));
}

} // namespace

HeaderHistory::HeaderHistory(sql::Connection &connection) : connection_(connection) {}

HeaderHistory::~HeaderHistory()
{
    // The scan belongs to the snapshot: it goes first.
    scan_.reset();
}

void HeaderHistory::startSnapshot()
{
    scan_.reset();
    digitNumbers_.clear();
    otherNumbers_.clear();
    nextOther_ = 0;
    // Nothing is left to scan until a full first page says otherwise.
    scanned_ = true;
    // The old transaction ends before the new one begins; assigning alone would hold both for a
    // moment.
    snapshot_.reset();
    snapshot_ = std::make_unique<sql::Transaction>(connection_, sql::Transaction::LockWait::UpToTimeout,
                                                   sql::Transaction::Isolation::Snapshot);
}

data::RecordSet::Provider HeaderHistory::firstPage()
{
    // The snapshot starts when this provider runs, not when it is made, and running it again takes
    // a new one. It uses this object, which must outlive it.
    return [this](const data::ProviderCommand &command) {
        startSnapshot();
        layout_ = command.fields;
        data::PackedTable page = snapshot_->queryPacked(
            firstPageStatement, sql::Params().set(QStringLiteral("PAGE_ROWS"), pageRows), layout_);
        // 63 rows prove that the table has no more; 64 rows leave it open, and the scan may then
        // find nothing further.
        wholeInFirstPage_ = int(page.rows.size()) < pageRows;
        if (!wholeInFirstPage_) {
            const int number = page.indexOf(QStringLiteral("MASTERBILLID"));
            lastOfPage_ = bytesOf(data::heldText(page.rows.back().value(number)));
            lastOfPageId_ = data::keyed_id::fromKey(data::heldText(page.rows.back().value(number)));
            scanned_ = false;
        }
        return page;
    };
}

void HeaderHistory::endSnapshotIfAllRead()
{
    if (wholeInFirstPage_ && snapshot_) {
        snapshot_->commit();
        snapshot_.reset();
    }
}

data::DeferredRows HeaderHistory::otherDocuments()
{
    return {QStringLiteral("MASTERBILLID"), [this](int count) { return nextNumbers(count); },
            [this](const QStringList &numbers) { return headersOf(numbers); }};
}

bool HeaderHistory::readSomeNumbers()
{
    // Once the scan has finished its cursor is gone, and scan() would open a new one and collect
    // the numbers twice.
    return !scanned_ && scan(numbersSlice);
}

bool HeaderHistory::scan(int rows)
{
    if (!scan_)
        scan_.emplace(snapshot_->open(numbersStatement));
    for (int read = 0; read < rows; ++read) {
        if (!scan_->next()) {
            finishScan();
            return false;
        }
        const QString number = data::heldText(scan_->row().value(0));
        // The first page's numbers are shown already.
        if (const std::optional<quint64> id = data::keyed_id::fromKey(number)) {
            // Comparing ids relies on their sorting as their texts do; without an id for the
            // page's last number the texts are compared.
            if (lastOfPageId_ ? *id > *lastOfPageId_ : textLess(lastOfPage_, number.toLatin1()))
                digitNumbers_.push_back(*id);
        } else if (QByteArray bytes = bytesOf(number); textLess(lastOfPage_, bytes)) {
            otherNumbers_.push_back(std::move(bytes));
        }
    }
    return true;
}

void HeaderHistory::finishScan()
{
    scan_.reset();
    std::sort(digitNumbers_.begin(), digitNumbers_.end());
    std::sort(otherNumbers_.begin(), otherNumbers_.end(), textLess);
    scanned_ = true;
}

QStringList HeaderHistory::nextNumbers(int count)
{
    // No number can be handed out before the scan ends, as a row read later may hold a lower one.
    while (!scanned_ && scan(numbersSlice)) {
    }
    QStringList numbers;
    while (numbers.size() < count && (!digitNumbers_.empty() || nextOther_ < otherNumbers_.size())) {
        // Takes the lower of the two fronts: "1A" goes before a key starting with 2 and after one
        // starting with 0.
        const bool other =
            nextOther_ < otherNumbers_.size() &&
            (digitNumbers_.empty() ||
             textLess(otherNumbers_[nextOther_], data::keyed_id::toKey(digitNumbers_.front()).toLatin1()));
        if (other) {
            numbers.append(big5::decode(otherNumbers_[nextOther_++]));
        } else {
            numbers.append(data::keyed_id::toKey(digitNumbers_.front()));
            digitNumbers_.pop_front();
        }
    }
    return numbers;
}

data::PackedTable HeaderHistory::headersOf(const QStringList &numbers)
{
    if (numbers.isEmpty() || !snapshot_)
        return {};
    // The numbers may come in any order: for C and A the range still runs from A to C.
    QByteArray first = bytesOf(numbers.first());
    QByteArray last = first;
    for (const QString &number : numbers) {
        const QByteArray bytes = bytesOf(number);
        if (textLess(bytes, first))
            first = bytes;
        if (textLess(last, bytes))
            last = bytes;
    }
    return snapshot_->queryPacked(pageStatement,
                                  sql::Params()
                                      .set(QStringLiteral("FIRST_ID"), big5::decode(first))
                                      .set(QStringLiteral("LAST_ID"), big5::decode(last)),
                                  layout_);
}

} // namespace redeem::cashing
