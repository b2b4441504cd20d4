/*
 * Lays out single files of a host directory for tests, mostly through the program's own file code.
 * Paths are made by plain concatenation, so `hostDirectory` must end with a separator. The writers
 * share no state; writeWindowFiles just calls several of them, and a test can then call one again
 * with other values.
 */
#include "support/host_files.h"

#include "admin/power_file.h"
#include "platform/data/saved_record_set_file.h"
#include "platform/error.h"
#include "platform/settings/ini_file.h"

#include <QFile>
#include <QImage>

namespace redeem::test {

void writePermissions(const QString &hostDirectory, const QString &formName, qint64 right)
{
    // A fresh file holding this one row, written as the host's tool writes it.
    const QString path = hostDirectory + QStringLiteral("Power.dat");
    // remove() only returns false when there is no such file yet, so its result is not looked at.
    QFile::remove(path);
    QList<std::pair<QString, qint64>> rights;
    // The names come from the admin module, so a right added there is set here as well.
    for (const QString &field : admin::rightFields())
        rights.append({field, right});
    admin::setWindowRights(path, formName, rights);
}

void writeSignInRecord(const QString &hostDirectory, const QList<SavedText> &fields)
{
    data::RecordTable table;
    QList<QVariant> row;
    // Column and value are appended in the same pass, which keeps each value at the index of its
    // field.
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

void writePicture(const QString &hostDirectory, const QString &fileName, QSize size, const QColor &colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    // The format is named, so the picture is a BMP whatever the extension of `fileName`. save()
    // reports failure only by its result.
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
    // The header's defaults fill in the rest: right 1, section "privite", pictures of 16 by 16.
    writePermissions(hostDirectory, QStringLiteral("FormRedeem"));
    writeSignedInUser(hostDirectory, QStringLiteral("U001"));
    writeSignInRecord(hostDirectory, {{QStringLiteral("DEP_NO"), QStringLiteral("D01")},
                                      {QStringLiteral("ACC_LINK"), accLink}});
    for (const char *name : {"Bitmap1.bmp", "Bitmap2.bmp", "Bitmap3.bmp"})
        writePicture(hostDirectory, QString::fromLatin1(name));
}

} // namespace redeem::test
