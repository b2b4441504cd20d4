#pragma once
// What a query found, as text to compare: each row its values joined by '|',
// a NULL written <null>.

#include "platform/data/record_table.h"

#include <QStringList>

namespace redeem::testsupport {

inline QStringList rowTexts(const data::RecordTable &table)
{
    QStringList rows;
    for (const QList<QVariant> &row : table.rows) {
        QStringList parts;
        for (const QVariant &value : row)
            parts << (value.isNull() ? QStringLiteral("<null>") : value.toString());
        rows << parts.join(u'|');
    }
    return rows;
}

} // namespace redeem::testsupport
