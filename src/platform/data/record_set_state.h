#pragma once

namespace redeem::data {

// Where a record set stands: closed, browsing its records, editing the
// current record, or holding a new record that is not yet posted.
enum class RecordSetState { Closed, Browse, Edit, Insert };

} // namespace redeem::data
