// A window prepares the statements it runs on every move once and keeps
// them; an administrator may meanwhile change the tables from another
// attachment (the upgrade command adds indexes, the suite's own updates add
// columns). Firebird 3 lets a kept statement run on with the table as it was
// prepared: nothing needs preparing again.

#include "platform/sql/connection.h"
#include "platform/sql/script.h"
#include "platform/sql/statement.h"
#include "support/firebird_fixture.h"

#include <gtest/gtest.h>

using namespace redeem;
using namespace redeem::sql;

TEST(KeptStatement, RunsOnWithItsColumnsAfterAnotherAttachmentChangesTheTable)
{
    testsupport::ThrowawayDatabase database;
    Connection window(database.params());
    Connection administrator(database.params());
    runScript(administrator, QStringLiteral("create table C (K integer not null primary key, V integer);\n"
                                            "insert into C values (1, 10);\n"));
    Statement read(window, QStringLiteral("select * from C where K = :k"));
    Statement write(window, QStringLiteral("update C set V = V + 1 where K = :k"));
    ASSERT_EQ(read.query({{"k", 1}}).rows.value(0).value(1), QVariant(qint64(10)));
    ASSERT_EQ(write.execute({{"k", 1}}), 1);

    const char *const changes[] = {"alter table C add W varchar(10);", "create index C_V on C (V);",
                                   "alter table C alter V type bigint;"};
    qint64 expected = 11;
    for (const char *change : changes) {
        SCOPED_TRACE(change);
        runScript(administrator, QString::fromLatin1(change));
        const data::RecordTable found = read.query({{"k", 1}});
        ASSERT_EQ(found.fields.size(), 2);
        EXPECT_EQ(found.rows.value(0).value(1), QVariant(expected));
        EXPECT_EQ(write.execute({{"k", 1}}), 1);
        ++expected;
    }
    // A statement prepared afresh sees the table as it is now.
    EXPECT_EQ(window.query(QStringLiteral("select * from C")).fields.size(), 3);
}
