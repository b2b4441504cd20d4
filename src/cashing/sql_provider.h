#pragma once

#include "platform/data/record_set.h"
#include "platform/sql/params.h"

namespace redeem::sql {
class Connection;
}

namespace redeem::cashing {

// A record set's command values as bound parameters.
sql::Params commandParams(const data::ProviderCommand &command);

// Fills a record set from its command text run on `connection`, the
// command's values bound by name; the connection must outlive the set.
data::RecordSet::Provider sqlProvider(sql::Connection &connection);

} // namespace redeem::cashing
