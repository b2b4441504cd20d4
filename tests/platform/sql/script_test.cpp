/*
 * Runs scripts of several statements against a throwaway Firebird database, then opens a
 * Connection of its own to read back what they left in table T. One test covers where a statement
 * ends, the other what remains after a statement fails.
 */
#include "platform/sql/connection.h"
#include "platform/sql/script.h"
#include "platform/sql/sql_error.h"
#include "support/firebird_fixture.h"

#include <gtest/gtest.h>

using namespace redeem;
using namespace redeem::sql;

TEST(Scripts, RunEachStatementThatEndsALineWithASemicolon)
{
    testsupport::ThrowawayDatabase database;
    // Two semicolons here must not split a statement: the one in the comment beside K and the one
    // inside 'a;b'. The second insert has blanks on both sides of its semicolon, and the third has
    // none, so the end of the script ends it.
    database.runScript(QStringLiteral("-- the counter table\n"
                                      "create table T (\n"
                                      "  K integer,   -- key; not the end\n"
                                      "  TXT varchar(30)\n"
                                      ");\n"
                                      "insert into T values (1, 'a;b');\n"
                                      "insert into T values (2, 'c')  ;  \n"
                                      "\n"
                                      "insert into T values (3, 'no semicolon at the end')\n"
                                      "-- trailing comment\n"));
    Connection connection(database.params());
    const data::RecordTable table = connection.query(QStringLiteral("select K, TXT from T order by K"));
    const QList<QList<QVariant>> expected = {{qint64(1), QStringLiteral("a;b")},
                                             {qint64(2), QStringLiteral("c")},
                                             {qint64(3), QStringLiteral("no semicolon at the end")}};
    EXPECT_EQ(table.rows, expected);
}

TEST(Scripts, StopAtTheFirstFailingStatementKeepingTheOnesBefore)
{
    testsupport::ThrowawayDatabase database;
    EXPECT_THROW(database.runScript(QStringLiteral("create table T (K integer);\n"
                                                   "insert into T values (1);\n"
                                                   "insert into NO_SUCH_TABLE values (2);\n"
                                                   "insert into T values (3);\n")),
                 SqlError);
    Connection connection(database.params());
    // The single row shows both halves of the rule: the failure does not undo the insert of 1, and
    // the insert of 3 after it never runs.
    EXPECT_EQ(connection.query(QStringLiteral("select K from T")).rows, QList<QList<QVariant>>{{qint64(1)}});
}
