/*
 * Runs a record set's command on a database connection: its values become bound parameters under
 * their own names, and its field list goes to the packed query with the text, each time the record
 * set calls the provider.
 */
#include "cashing/sql_provider.h"

#include "platform/sql/connection.h"
#include "platform/sql/params.h"

namespace redeem::cashing {

namespace {

data::PackedTable run(sql::Connection &connection, const data::ProviderCommand &command)
{
    return connection.queryPacked(command.text, commandParams(command), command.fields);
}

} // namespace

sql::Params commandParams(const data::ProviderCommand &command)
{
    sql::Params params;
    for (auto it = command.parameters.cbegin(); it != command.parameters.cend(); ++it)
        params.set(it.key(), it.value());
    return params;
}

data::RecordSet::Provider sqlProvider(sql::Connection &connection)
{
    return [&connection](const data::ProviderCommand &command) { return run(connection, command); };
}

} // namespace redeem::cashing
