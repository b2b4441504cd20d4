/*
 * Builds a demo host directory by calling the writers of settings, saved record sets, pictures and
 * statements, and then creates the database. The directory is made first because the writers put
 * their files straight into it. Nothing is undone on failure: an exception in a later step leaves
 * the earlier files in place.
 */
#include "demo/demo_directory.h"

#include "admin/kestrel_file.h"
#include "admin/power_file.h"
#include "demo/demo_pictures.h"
#include "demo/demo_statements.h"
#include "hostfiles/connection_definitions.h"
#include "hostfiles/host_file_names.h"
#include "platform/error.h"
#include "platform/settings/ini_file.h"
#include "schema/module_database.h"

#include <QDir>

namespace redeem::demo {
namespace {

const QString databaseFile = QStringLiteral("demo.fdb");

void writeConnectionDefinition(const QString &dir)
{
    // The embedded engine needs no password, so none is stored.
    const settings::IniFile definitions(dir + hostfiles::ConnectionDefinitions::fileName);
    const QString section = QStringLiteral("Orbis");
    // The same path that createDemoDirectory gives to the database it creates; the two must stay
    // equal for the definition to lead to that file.
    definitions.writeString(section, QStringLiteral("Database"), dir + databaseFile);
    definitions.writeString(section, QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    definitions.writeString(section, QStringLiteral("Role"), QString());
    definitions.writeString(section, QStringLiteral("ServerCharSet"), QStringLiteral("BIG_5"));
}

void writeSignIn(const QString &dir)
{
    settings::IniFile(dir + hostfiles::signedInUserFile)
        .writeString(QStringLiteral("privite"), QStringLiteral("USERID"), QStringLiteral("U001"));
    admin::setSignInValues(dir + hostfiles::signInRecordFile, {QStringLiteral("D01"), QStringLiteral("Y")});
    // Each right is set to 1, so the new row keeps none of the zeros that setWindowRights starts
    // with.
    QList<std::pair<QString, qint64>> everyRight;
    for (const QString &right : admin::rightFields())
        everyRight.append({right, 1});
    admin::setWindowRights(dir + hostfiles::permissionFile, QStringLiteral("FormRedeem"), everyRight);
}

} // namespace

void createDemoDirectory(const QString &dir)
{
    // The path ends in a slash because the writers append bare file names to it. It is absolute,
    // so the database path stored in the connection definition doesn't depend on the working
    // directory.
    const QString hostDirectory = QDir(dir).absolutePath() + u'/';
    if (!QDir().mkpath(hostDirectory))
        throw Error(QStringLiteral("Cannot create the directory %1.").arg(hostDirectory));
    writeConnectionDefinition(hostDirectory);
    writeSignIn(hostDirectory);
    writeTickPictures(hostDirectory);
    writeDemoStatements(hostDirectory);
    sql::ConnectionParams params;
    params.database = hostDirectory + databaseFile;
    params.user = QStringLiteral("SYSDBA");
    schema::createModuleDatabase(params, schema::Contents::WithDemoData);
}

} // namespace redeem::demo
