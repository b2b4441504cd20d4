#pragma once

#include "platform/sql/connection_params.h"

namespace redeem::schema {

enum class Contents { TablesOnly, WithDemoData };

// Creates a new database file with the module's tables (and, if asked, the
// demo's accounts, departments, cheques and documents). A file that already
// exists is never touched: that is an error.
void createModuleDatabase(const sql::ConnectionParams &params, Contents contents);

// Adds the module's tables (and demo data) to an existing empty database.
void createModuleTables(const sql::ConnectionParams &params, Contents contents);

} // namespace redeem::schema
