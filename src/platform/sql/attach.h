#pragma once

#include "platform/sql/connection_params.h"

#include <firebird/Interface.h>

namespace redeem::sql::detail {

enum class AttachMode { Open, Create };

// What a new database is made with.
struct NewDatabase {
    QString defaultCharset;
    bool forcedWrites = true;
};

// Opens (or creates) the database of `params`: the embedded engine for a
// plain file path, a server for "host:path" or "host/port:path". A failure
// is an SqlError naming the database, never the password.
Firebird::IAttachment *attach(const ConnectionParams &params, AttachMode mode,
                              const NewDatabase &created = {});

} // namespace redeem::sql::detail
