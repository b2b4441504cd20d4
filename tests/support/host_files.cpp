#include "support/host_files.h"

#include "platform/data/saved_record_set_file.h"
#include "platform/error.h"
#include "platform/settings/ini_file.h"

#include <QImage>

namespace redeem::test {

void writePermissions(const QString &hostDirectory, const QString &formName, qint64 right)
{
    data::RecordTable table;
    table.fields.append(data::fieldDef(QStringLiteral("Form_name"), data::FieldKind::Text, 50));
    QList<QVariant> row{formName};
    for (const char *name : {"S_INSERT", "S_DELETE", "S_EDIT", "S_POST", "S_BROWSE", "S_PRINT", "S_AGREE"}) {
        table.fields.append(data::fieldDef(QString::fromLatin1(name), data::FieldKind::Integer));
        row.append(right);
    }
    table.rows.append(row);
    data::writeSavedRecordSet(hostDirectory + QStringLiteral("Power.dat"), table);
}

void writeSignInRecord(const QString &hostDirectory, const QList<SavedText> &fields)
{
    data::RecordTable table;
    QList<QVariant> row;
    for (const SavedText &field : fields) {
        table.fields.append(data::fieldDef(field.field, data::FieldKind::Text, 10));
        row.append(field.value);
    }
    table.rows.append(row);
    data::writeSavedRecordSet(hostDirectory + QStringLiteral("Kestrel.dat"), table);
}

void writeSignedInUser(const QString &hostDirectory, const QString &userId, const QString &section)
{
    settings::IniFile(hostDirectory + QStringLiteral("Kestrel.ini"))
        .writeString(section, QStringLiteral("USERID"), userId);
}

void writePicture(const QString &hostDirectory, const QString &fileName, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    if (!picture.save(hostDirectory + fileName, "BMP"))
        throw Error(QStringLiteral("Cannot write the picture %1%2").arg(hostDirectory, fileName));
}

void writeConnectionDefinition(const QString &hostDirectory, const QString &databasePath, const QString &name)
{
    const settings::IniFile definitions(hostDirectory + QStringLiteral("dbxconnections.ini"));
    definitions.writeString(name, QStringLiteral("Database"), databasePath);
    definitions.writeString(name, QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
}

void writeWindowFiles(const QString &hostDirectory, const QString &accLink)
{
    writePermissions(hostDirectory, QStringLiteral("FormRedeem"));
    writeSignedInUser(hostDirectory, QStringLiteral("U001"));
    writeSignInRecord(hostDirectory, {{QStringLiteral("DEP_NO"), QStringLiteral("D01")},
                                      {QStringLiteral("ACC_LINK"), accLink}});
    for (const char *name : {"Bitmap1.bmp", "Bitmap2.bmp", "Bitmap3.bmp"})
        writePicture(hostDirectory, QString::fromLatin1(name));
}

} // namespace redeem::test
