#pragma once

#include <QString>

namespace redeem::demo {

// Lays out a complete demo host directory in `dir` (which must not exist
// yet): settings, saved record sets, pictures, the connection definition and
// an embedded database with sample data. The host program and the module are
// copied in by the caller.
void createDemoDirectory(const QString &dir);

} // namespace redeem::demo
