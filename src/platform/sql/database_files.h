#pragma once

#include "platform/sql/connection_params.h"

namespace redeem::sql {

// Whether `database` names a database on a server ("host:path",
// "host/port:path") rather than a file for the embedded engine.
bool isServerAddress(const QString &database);

// How a database writes its pages: Forced waits for the disk at each
// commit; Buffered commits far faster but a crash of the machine can lose
// committed work, which only throwaway databases can afford.
enum class PageWrites { Forced, Buffered };

// Creates an empty database (dialect 3, page size 8192) whose text columns
// default to `defaultCharset`; the file must not exist yet.
void createDatabase(const ConnectionParams &params, const QString &defaultCharset = QStringLiteral("NONE"),
                    PageWrites writes = PageWrites::Forced);

// Removes the database and its file; nobody else may be attached to it.
void dropDatabase(const ConnectionParams &params);

} // namespace redeem::sql
