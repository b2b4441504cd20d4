#pragma once

#include "platform/error.h"

#include <QList>
#include <QString>

namespace redeem::sql {

// A failure reported by Firebird: its full message text, its SQLCODE and the
// error codes of its status, so that callers can tell conflicts they retry
// from faults they report.
class SqlError : public Error {
  public:
    SqlError(const QString &message, int sqlCode, const QList<qint64> &codes);
    // With the SQLSTATE of the status and the text Firebird gave, as it gave
    // it, for the diagnostic log and the details a clerk can pass on.
    SqlError(const QString &message, int sqlCode, const QList<qint64> &codes, const QString &sqlState,
             const QString &databaseText);

    int sqlCode() const noexcept { return sqlCode_; }
    const QString &sqlState() const noexcept { return sqlState_; }
    // Firebird's own text; the message when none was kept apart.
    const QString &databaseText() const noexcept
    {
        return databaseText_.isEmpty() ? message() : databaseText_;
    }
    // The first error code of the status, 0 when there is none.
    qint64 primaryCode() const noexcept { return codes_.isEmpty() ? 0 : codes_.first(); }
    const QList<qint64> &codes() const noexcept { return codes_; }
    Diagnosis diagnosis() const override { return Diagnosis{databaseText(), codes_, sqlState_, sqlCode_}; }
    bool hasCode(qint64 code) const noexcept { return codes_.contains(code); }

    // Another transaction changed or still holds the row. Firebird reports it
    // so after waiting for the holder to commit, after a lock timeout and at
    // once on a transaction that does not wait.
    bool isUpdateConflict() const noexcept;
    // A lock could not be had: row conflicts above, lock timeouts, deadlocks.
    bool isLockConflict() const noexcept;
    bool isUniqueViolation() const noexcept;
    // The attachment itself is gone (the server stopped, the network broke,
    // an administrator ended it): nothing more can run on it.
    bool isConnectionLost() const noexcept;

  private:
    int sqlCode_;
    QList<qint64> codes_;
    QString sqlState_;
    QString databaseText_;
};

} // namespace redeem::sql
