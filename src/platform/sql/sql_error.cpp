/*
 * Sorts a Firebird failure into the cases callers act on. Each test looks for its codes anywhere
 * in the status's list, not just first, because Firebird may put a general code ahead of the
 * specific one.
 */
#include "platform/sql/sql_error.h"

#include <ibase.h>

namespace redeem::sql {

SqlError::SqlError(const QString &message, int sqlCode, const QList<qint64> &codes)
    : Error(message), sqlCode_(sqlCode), codes_(codes)
{
}

SqlError::SqlError(const QString &message, int sqlCode, const QList<qint64> &codes, const QString &sqlState,
                   const QString &databaseText)
    : Error(message), sqlCode_(sqlCode), codes_(codes), sqlState_(sqlState), databaseText_(databaseText)
{
}

bool SqlError::isUpdateConflict() const noexcept
{
    return hasCode(isc_update_conflict);
}

// True for update conflicts as well, so a caller that treats those apart must test
// isUpdateConflict() first.
bool SqlError::isLockConflict() const noexcept
{
    return hasCode(isc_deadlock) || hasCode(isc_lock_conflict) || hasCode(isc_lock_timeout) ||
           isUpdateConflict();
}

// The first code comes from a primary or unique key constraint, the second from a plain unique
// index.
bool SqlError::isUniqueViolation() const noexcept
{
    return hasCode(isc_unique_key_violation) || hasCode(isc_no_dup);
}

bool SqlError::isConnectionLost() const noexcept
{
    return hasCode(isc_network_error) || hasCode(isc_net_read_err) || hasCode(isc_net_write_err) ||
           hasCode(isc_lost_db_connection) || hasCode(isc_conn_lost) || hasCode(isc_att_shutdown) ||
           hasCode(isc_net_server_shutdown);
}

} // namespace redeem::sql
