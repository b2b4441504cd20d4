/*
 * Sets up a database by running SQL scripts compiled into the program, the schema first and then,
 * if asked, the demo data, over one connection. Making a new database ends in that same step.
 */
#include "schema/module_database.h"

#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/database_files.h"
#include "platform/sql/script.h"

#include <QFile>
#include <QFileInfo>

// The scripts live in this static library's resources, which the linker
// would drop unless something names them.
static void initialiseScripts()
{
    // Qt's macro declares a function, so it must be expanded outside any namespace; hence this
    // helper sits at global scope.
    Q_INIT_RESOURCE(schema);
}

namespace redeem::schema {
namespace {

QString resourceText(const QString &name)
{
    initialiseScripts();
    QFile file(QStringLiteral(":/sql/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The script %1 is missing from this build.").arg(name));
    return QString::fromUtf8(file.readAll());
}

} // namespace

void createModuleTables(const sql::ConnectionParams &params, Contents contents)
{
    sql::Connection connection(params);
    sql::runScript(connection, resourceText(QStringLiteral("schema.sql")));
    if (contents == Contents::WithDemoData)
        sql::runScript(connection, resourceText(QStringLiteral("demo-data.sql")));
}

void createModuleDatabase(const sql::ConnectionParams &params, Contents contents)
{
    // QFileInfo sees only this machine's files, so a server address skips the check and goes
    // straight to createDatabase.
    if (!sql::isServerAddress(params.database) && QFileInfo::exists(params.database))
        throw Error(QStringLiteral("%1 already exists; it was left as it was.").arg(params.database));
    sql::createDatabase(params);
    createModuleTables(params, contents);
}

} // namespace redeem::schema
