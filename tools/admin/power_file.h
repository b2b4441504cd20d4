#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace redeem::admin {

// The right fields of a permission-table row, in the order of the file.
const QStringList &rightFields();

// Sets rights of window `formName` in the permission table ("Power.dat") at
// `path`, in the order given, so a later entry for a field wins. A missing
// file is created with the field `Form_name` and every right field; a window
// without a row gets one, its other rights 0. The window is matched exactly,
// as the module looks it up; other rows and fields stay as they were.
void setWindowRights(const QString &path, const QString &formName,
                     const QList<std::pair<QString, qint64>> &rights);

} // namespace redeem::admin
