#pragma once

#include <QPixmap>
#include <QString>

namespace redeem::hostfiles {

// Loads a bitmap picture of the host directory. A missing file or one that
// is not a valid bitmap raises an Error naming the file.
QPixmap loadPicture(const QString &hostDirectory, const QString &fileName);

} // namespace redeem::hostfiles
