/*
 * Changes up to two text values in the first row of a saved record set. The table is loaded whole,
 * or started empty when there is no file, edited in memory and written back whole, even when
 * neither value is given. Both columns go through the field check first, because the lookups after
 * it use their index as a subscript unchecked.
 */
#include "admin/kestrel_file.h"

#include "platform/data/saved_record_set_file.h"

#include <QFileInfo>

namespace redeem::admin {
namespace {

const QString depNoField = QStringLiteral("DEP_NO");
const QString accLinkField = QStringLiteral("ACC_LINK");

data::RecordTable emptySignInTable()
{
    data::RecordTable table;
    // DEP_NO as wide as the department table's key; ACC_LINK holds one flag letter.
    table.fields.append(data::fieldDef(depNoField, data::FieldKind::Text, 10));
    table.fields.append(data::fieldDef(accLinkField, data::FieldKind::Text, 1));
    return table;
}

} // namespace

void setSignInValues(const QString &path, const SignInValues &values)
{
    data::RecordTable table = QFileInfo::exists(path) ? data::readSavedRecordSet(path) : emptySignInTable();
    data::requireFields(table, {depNoField, accLinkField}, path);
    // A file that has fields but no rows gets its first row here too; its other columns stay null.
    if (table.rows.isEmpty()) {
        QList<QVariant> first(table.fields.size());
        first[table.indexOf(depNoField)] = QString();
        first[table.indexOf(accLinkField)] = QString();
        table.rows.append(first);
    }
    if (values.depNo)
        table.rows[0][table.indexOf(depNoField)] = *values.depNo;
    if (values.accLink)
        table.rows[0][table.indexOf(accLinkField)] = *values.accLink;
    data::writeSavedRecordSet(path, table);
}

} // namespace redeem::admin
