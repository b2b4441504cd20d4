#pragma once

#include <QString>

namespace redeem::data {
class RecordSet;
}
namespace redeem::sql {
class Connection;
class Transaction;
} // namespace redeem::sql

namespace redeem::cashing {

// Which saving of a stored document a window has read. Every save writes
// the document's header anew, so the transaction that wrote the header row
// (Firebird's record version of it) names the saving; 0 names no stored
// document, and `staleVersion` a reading older than the stored header.
inline constexpr qint64 noStoredDocument = 0;
inline constexpr qint64 staleVersion = -1;

// The saving of the header's current record as the window holds it: its
// record version when the stored header still holds what the window shows,
// staleVersion when another clerk saved it since the window read it. Read
// in the transaction that read the document's lines, so that both come from
// one saving.
qint64 shownVersion(sql::Transaction &transaction, const data::RecordSet &header);

// The saving stored under `number` as `transaction` sees it; once the
// transaction has written the header, the saving it writes.
qint64 storedVersion(sql::Transaction &transaction, const QString &number);
// The same, read on its own.
qint64 storedVersion(sql::Connection &connection, const QString &number);

} // namespace redeem::cashing
