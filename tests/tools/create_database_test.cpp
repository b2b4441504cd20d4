/*
 * Runs the create-database command inside the test process and checks both ways it can end: a new
 * database whose module tables are empty or hold demo rows, or a failure that leaves an existing
 * file's bytes alone. Each run takes a fresh path from newDatabasePath, goes through runAdmin, and
 * is judged by its exit code and error text, then by row counts read over a separate connection or
 * by the file's content.
 */
#include "admin/admin_commands.h"
#include "platform/sql/connection.h"
#include "support/firebird_fixture.h"

#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

using namespace redeem;

namespace {

int runAdmin(const QStringList &arguments, QString &err)
{
    QString out;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    return admin::runAdminCommand(arguments, outStream, errStream);
}

qint64 rowsOf(sql::Connection &connection, const char *table)
{
    // SQL takes no parameter for a table name, so it is pasted in: pass fixed names only. count(*)
    // returns one row even for an empty table, so first() has something to take.
    return connection.query(QStringLiteral("select count(*) as N from %1").arg(QString::fromLatin1(table)))
        .rows.first()
        .first()
        .toLongLong();
}

// Beside the test's other embedded databases: a process opens embedded
// databases of one directory only.
QString newDatabasePath()
{
    return testsupport::embeddedTestDirectory() +
           QStringLiteral("/erp-%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128));
}

} // namespace

TEST(CreateDatabase, MakesTheModuleTablesEmptyOrWithTheDemoData)
{
    struct Case {
        const char *name;
        QStringList options;
        bool demoRows;
    };
    const Case cases[] = {{"tables only", {}, false}, {"demo data", {"--demo-data"}, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = newDatabasePath();
        QString err;
        ASSERT_EQ(runAdmin(QStringList{"create-database", path} + c.options, err), 0) << err.toStdString();

        sql::ConnectionParams params;
        params.database = path;
        params.user = QStringLiteral("SYSDBA");
        sql::Connection connection(params);
        for (const char *table : {"REDEEM_MASTER", "REDEEM_SUB", "TEMP_REDEEMID", "CHKPAY", "BANK_ACCOUNT",
                                  "ACC_DEPART", "SYS_FORMDATA", "ACC_MAIN", "ACC_MAST"})
            EXPECT_EQ(rowsOf(connection, table) > 0, c.demoRows && QByteArray(table) != "SYS_FORMDATA")
                << table;
    }
}

TEST(CreateDatabase, AnExistingFileIsAFailureAndStaysAsItWas)
{
    const QString path = newDatabasePath();
    {
        // This object's scope ends before the command runs, so the bytes are flushed and the file
        // is closed by then.
        QFile existing(path);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("not a database");
    }
    QString err;
    EXPECT_EQ(runAdmin({"create-database", path}, err), 1);
    EXPECT_TRUE(err.contains(path)) << err.toStdString();
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("not a database"));
}
