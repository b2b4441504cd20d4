#pragma once

#include <QString>

namespace redeem::hostfiles {

// Every file of the host directory is the host directory followed directly
// by its name; no other directory is searched.
QString hostFilePath(const QString &fileName);

} // namespace redeem::hostfiles
