#pragma once

#include <QString>

namespace redeem::sql {

class Connection;

// Runs a script of statements (schema, sample data), each committed as it
// runs. A statement ends with the line whose last non-blank character is
// ";"; lines that start with "--" between statements are comments.
void runScript(Connection &connection, const QString &script);

} // namespace redeem::sql
