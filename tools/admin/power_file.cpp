/*
 * Sets the rights of one window in a saved permission table. The table is read, or built empty
 * when the file is missing, the window's row is found or appended, the given values are put in,
 * and the whole table is written back. The file is written only at the end, so an exception before
 * that leaves it as it was.
 */
#include "admin/power_file.h"

#include "platform/data/saved_record_set_file.h"

#include <QFileInfo>

namespace redeem::admin {
namespace {

const QString formNameField = QStringLiteral("Form_name");

data::RecordTable emptyPermissionTable()
{
    data::RecordTable table;
    // As wide as the suite's window registry holds a window name.
    table.fields.append(data::fieldDef(formNameField, data::FieldKind::Text, 50));
    for (const QString &right : rightFields())
        table.fields.append(data::fieldDef(right, data::FieldKind::Integer));
    return table;
}

} // namespace

const QStringList &rightFields()
{
    static const QStringList fields{QStringLiteral("S_INSERT"), QStringLiteral("S_DELETE"),
                                    QStringLiteral("S_EDIT"),   QStringLiteral("S_POST"),
                                    QStringLiteral("S_BROWSE"), QStringLiteral("S_PRINT"),
                                    QStringLiteral("S_AGREE")};
    return fields;
}

void setWindowRights(const QString &path, const QString &formName,
                     const QList<std::pair<QString, qint64>> &rights)
{
    data::RecordTable table =
        QFileInfo::exists(path) ? data::readSavedRecordSet(path) : emptyPermissionTable();
    // The fields named in the assignments are put to the check as well, because their indexes are
    // used as subscripts below without a test.
    QStringList needed = QStringList{formNameField} + rightFields();
    for (const auto &assignment : rights)
        needed.append(assignment.first);
    data::requireFields(table, needed, path);

    const int nameColumn = table.indexOf(formNameField);
    qsizetype row = 0;
    // toString() makes an empty text of a null, so without the type test an empty formName would
    // match a row whose name is null.
    const auto isWindowRow = [&](const QList<QVariant> &values) {
        const QVariant &name = values[nameColumn];
        return name.typeId() == QMetaType::QString && name.toString() == formName;
    };
    while (row < table.rows.size() && !isWindowRow(table.rows[row]))
        ++row;
    if (row == table.rows.size()) {
        // Columns other than the name and the rights stay null in a new row. The zeros are set
        // before the assignments, which then overwrite those they name.
        QList<QVariant> fresh(table.fields.size());
        fresh[nameColumn] = formName;
        for (const QString &right : rightFields())
            fresh[table.indexOf(right)] = qint64(0);
        table.rows.append(fresh);
    }
    for (const auto &[field, value] : rights)
        table.rows[row][table.indexOf(field)] = value;
    data::writeSavedRecordSet(path, table);
}

} // namespace redeem::admin
