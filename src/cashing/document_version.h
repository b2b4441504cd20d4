#pragma once

#include <QString>

namespace redeem::data {
class RecordSet;
}
namespace redeem::sql {
class Connection;
class Transaction;
}

namespace redeem::cashing {

// Which saving of a stored document a window has read. Every save writes
// the document's header anew, so the transaction that wrote the header row
// (Firebird's record version of it) names the saving; 0 names no stored
// document, and `staleVersion` a reading older than the stored header.
inline constexpr qint64 noStoredDocument = 0;
inline constexpr qint64 staleVersion = -1;

// The saving of the header's current record as the window holds it: its
// record version when the stored header still holds what the window shows,
// staleVersion when another clerk saved it since the window read it.
qint64 shownVersion(sql::Connection &connection, const data::RecordSet &header);

// The saving stored under `number` now.
qint64 storedVersion(sql::Connection &connection, const QString &number);
// The saving that `transaction` writes, once it has written the header.
qint64 writtenVersion(sql::Transaction &transaction, const QString &number);

} // namespace redeem::cashing
