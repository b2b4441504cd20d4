#include "cashing/sql_provider.h"

#include "platform/sql/connection.h"
#include "platform/sql/params.h"

namespace redeem::cashing {

data::RecordSet::Provider sqlProvider(sql::Connection &connection)
{
    return [&connection](const data::ProviderCommand &command) {
        sql::Params params;
        for (auto it = command.parameters.cbegin(); it != command.parameters.cend(); ++it)
            params.set(it.key(), it.value());
        return connection.queryPacked(command.text, params);
    };
}

} // namespace redeem::cashing
