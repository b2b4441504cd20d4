/*
 * Checks what one attachment sees of another's work, and what errors come back when work collides
 * or fails. A fixture gives each test a fresh database with table C and two open connections.
 * Tests mostly change a row through one connection and read it through the other, because only the
 * other shows whether the change was committed. Some open a third connection, for a lock timeout
 * of its own, to wait on a thread, or to be destroyed early.
 */
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/script.h"
#include "platform/sql/sql_error.h"
#include "platform/sql/statement.h"
#include "platform/sql/transaction.h"
#include "support/firebird_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace redeem;
using namespace redeem::sql;

namespace {

// Two attachments to one database, as the document window holds them.
class Transactions : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Each test starts from the single row K = 1, V = 10, since the test framework builds a
        // new fixture for each; the 10 and 11 expected further down come from it.
        runScript(first, QStringLiteral("create table C (K integer not null primary key, V integer);\n"
                                        "insert into C values (1, 10);\n"));
    }

    // Reads V outside any explicit transaction. A missing row gives the text "no row", so it
    // cannot be mistaken for a V that is null.
    static QVariant valueOf(Connection &connection, int key)
    {
        const data::RecordTable table =
            connection.query(QStringLiteral("select V from C where K = :k"), {{"k", key}});
        return table.rows.isEmpty() ? QVariant(QStringLiteral("no row")) : table.rows[0][0];
    }

    // The order of these members matters: the connections take their parameters from the database,
    // so it must be built first, and it is destroyed last, after both have closed.
    testsupport::ThrowawayDatabase database;
    Connection first{database.params()};
    Connection second{database.params()};
};

} // namespace

TEST_F(Transactions, AStatementWithoutATransactionIsCommittedAsItRuns)
{
    EXPECT_EQ(first.execute(QStringLiteral("update C set V = :v where K = 1"), {{"v", 11}}), 1);
    EXPECT_EQ(valueOf(second, 1), QVariant(qint64(11)));
}

TEST_F(Transactions, AFailingStatementWithoutATransactionLeavesNothing)
{
    runScript(first, QStringLiteral("insert into C values (2, 20);\ninsert into C values (3, 30);\n"));
    // The row with K = 3 divides by zero after the others were changed.
    EXPECT_THROW(first.execute(QStringLiteral("update C set V = V + 100 / (3 - K)")), SqlError);
    // Rows kept from a half-done update would show here as 10 + 100 / 2 = 60 and 20 + 100 / 1 =
    // 120.
    const data::RecordTable table = second.query(QStringLiteral("select V from C order by K"));
    const QList<QList<QVariant>> unchanged = {{qint64(10)}, {qint64(20)}, {qint64(30)}};
    EXPECT_EQ(table.rows, unchanged);
}

TEST_F(Transactions, CommittedWorkIsSeenRolledBackWorkIsNot)
{
    struct Case {
        const char *ending;
        // A plain function pointer is enough because the lambdas capture nothing. The third one
        // does nothing, which leaves the ending to the Transaction's destructor.
        void (*end)(Transaction &);
        QVariant seen;
    };
    const Case cases[] = {
        {"commit", [](Transaction &t) { t.commit(); }, qint64(99)},
        {"rollback", [](Transaction &t) { t.rollback(); }, qint64(10)},
        {"guard leaves scope", [](Transaction &) {}, qint64(10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ending);
        // The commit case leaves 99 behind, so without this reset the two rollback cases would
        // start from 99 and not see 10.
        first.execute(QStringLiteral("update C set V = 10 where K = 1"));
        {
            // The enclosing block makes the transaction end before the last check; in the third
            // case leaving it is the ending under test.
            Transaction transaction(second);
            EXPECT_EQ(transaction.execute(QStringLiteral("update C set V = :v where K = 1"), {{"v", 99}}), 1);
            EXPECT_EQ(transaction.query(QStringLiteral("select V from C")).rows.value(0).value(0),
                      QVariant(qint64(99)));
            EXPECT_EQ(valueOf(first, 1), QVariant(qint64(10))) << "uncommitted work must stay invisible";
            c.end(transaction);
        }
        EXPECT_EQ(valueOf(first, 1), c.seen);
    }
}

TEST_F(Transactions, AnEndedTransactionRefusesFurtherWork)
{
    Transaction transaction(second);
    // Prepared while the transaction is still active, so the later error comes from executing it
    // and not from preparing it.
    Statement update(transaction, QStringLiteral("update C set V = V + 1"));
    transaction.commit();
    EXPECT_FALSE(transaction.isActive());
    EXPECT_THROW(update.execute(), Error);
    EXPECT_THROW(transaction.commit(), Error);
}

TEST_F(Transactions, ReturningGivesTheChangedRowOrNone)
{
    Transaction transaction(second);
    const data::RecordTable updated = transaction.executeReturning(
        QStringLiteral("update C set V = V + 1 where K = :k returning V as LAST_ID"), {{"k", 1}});
    // Stops the test when no row came back, as the lines below index row 0.
    ASSERT_EQ(updated.rows.size(), 1);
    EXPECT_EQ(updated.fields[0].name, QStringLiteral("LAST_ID"));
    EXPECT_EQ(updated.rows[0][0], QVariant(qint64(11)));

    // No row has K = 404. The result still describes its one column, so a caller tells "nothing
    // changed" by the empty rows and not by missing fields.
    const data::RecordTable none = transaction.executeReturning(
        QStringLiteral("update C set V = V + 1 where K = :k returning V"), {{"k", 404}});
    EXPECT_EQ(none.fields.size(), 1);
    EXPECT_TRUE(none.rows.isEmpty());

    const data::RecordTable inserted = transaction.executeReturning(
        QStringLiteral("insert into C values (:k, 5) returning K, V"), {{"k", 2}});
    const QList<QList<QVariant>> row = {{qint64(2), qint64(5)}};
    EXPECT_EQ(inserted.rows, row);
    transaction.commit();
}

TEST_F(Transactions, ExecuteCountsTheChangedRows)
{
    runScript(first, QStringLiteral("insert into C values (2, 20);\ninsert into C values (3, 30);\n"));
    // Rows 2 and 3 match, giving 2. A statement that matches nothing returns 0 and is no error.
    EXPECT_EQ(first.execute(QStringLiteral("update C set V = 0 where K >= :k"), {{"k", 2}}), 2);
    EXPECT_EQ(first.execute(QStringLiteral("delete from C where K > 100")), 0);
    EXPECT_EQ(first.execute(QStringLiteral("delete from C")), 3);
}

TEST_F(Transactions, ARowHeldByAnotherTransactionIsALockConflictWhenNotWaiting)
{
    ConnectionParams impatient = database.params();
    // Set on a copy and before the connection is built from it, so only the third connection gives
    // up at once; the fixture's own connections keep their timeout.
    impatient.lockTimeoutSeconds = 0;
    Connection third(impatient);
    Transaction holder(second);
    // Never committed, so the row stays held while the third connection tries to change it.
    holder.execute(QStringLiteral("update C set V = 1 where K = 1"));
    try {
        third.execute(QStringLiteral("update C set V = 2 where K = 1"));
        FAIL() << "no conflict";
    } catch (const SqlError &error) {
        EXPECT_TRUE(error.isLockConflict()) << error.message().toStdString();
        // The same error answers to both questions: a row held by someone else counts as a lock
        // conflict and as an update conflict.
        EXPECT_TRUE(error.isUpdateConflict()) << error.message().toStdString();
        EXPECT_FALSE(error.isUniqueViolation());
    }
}

TEST_F(Transactions, AnUpdateWaitingForTheHolderFailsAsAnUpdateConflictWhenItCommits)
{
    // The waiter must be waiting when the holder commits. A blocked
    // attachment cannot be watched, so each attempt gives it longer to
    // arrive; one that arrives after the commit simply succeeds.
    enum class Outcome { Late, Conflict, OtherError };
    // Written by the waiter thread without a lock. That works because this thread reads outcome
    // and message only after join(), the loop condition included.
    Outcome outcome = Outcome::Late;
    QString message;
    // The waits grow as 250, 500, 750, 1000 and 1250 ms, and the loop stops at the first attempt
    // in which the waiter got an error.
    for (int attempt = 1; attempt <= 5 && outcome == Outcome::Late; ++attempt) {
        // A late attempt leaves the waiter's 2 committed, so the row is put back to 10 before the
        // next one.
        first.execute(QStringLiteral("update C set V = 10 where K = 1"));
        Transaction holder(second);
        holder.execute(QStringLiteral("update C set V = 1 where K = 1"));
        std::thread waiter([&] {
            // Opened inside the thread, so the time it takes to connect counts against the sleep
            // below.
            Connection third(database.params());
            try {
                third.execute(QStringLiteral("update C set V = 2 where K = 1"));
            } catch (const SqlError &error) {
                message = error.message();
                outcome = error.isUpdateConflict() ? Outcome::Conflict : Outcome::OtherError;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(250 * attempt));
        holder.commit();
        // Must follow the commit: joining earlier would wait for a thread that is itself waiting
        // for the row held here.
        waiter.join();
    }
    EXPECT_EQ(outcome, Outcome::Conflict) << message.toStdString();
    // The holder's 1 stands; the waiter's 2 was refused and not written over it.
    EXPECT_EQ(valueOf(first, 1), QVariant(qint64(1)));
}

TEST_F(Transactions, ADuplicateKeyIsAUniqueViolation)
{
    try {
        first.execute(QStringLiteral("insert into C values (1, 0)"));
        FAIL() << "no error";
    } catch (const SqlError &error) {
        EXPECT_TRUE(error.isUniqueViolation()) << error.message().toStdString();
        EXPECT_FALSE(error.isLockConflict());
        EXPECT_EQ(error.sqlCode(), -803);
        EXPECT_TRUE(error.message().contains(QStringLiteral("PRIMARY or UNIQUE KEY")))
            << error.message().toStdString();
    }
}

TEST_F(Transactions, DestroyingAConnectionRollsBackWhatIsOpenAndClosesItsStatements)
{
    // Held by pointer so that the connection can be destroyed while the transaction, cursor and
    // statement made on it live on.
    auto doomed = std::make_unique<Connection>(database.params());
    auto transaction = std::make_unique<Transaction>(*doomed);
    transaction->execute(QStringLiteral("update C set V = 0 where K = 1"));
    Cursor cursor = doomed->open(QStringLiteral("select K from C"));
    Statement statement(*doomed, QStringLiteral("select K from C"));
    doomed.reset();

    EXPECT_FALSE(transaction->isActive());
    EXPECT_EQ(valueOf(first, 1), QVariant(qint64(10)));
    try {
        statement.query();
        FAIL() << "no error";
    } catch (const Error &error) {
        // The error must name the database, so that a user of a dead statement can tell which
        // connection went away.
        EXPECT_TRUE(error.message().contains(database.params().database)) << error.message().toStdString();
    }
    // Throws instead of returning false, which would look like the normal end of the rows.
    EXPECT_THROW(cursor.next(), Error);
}

TEST_F(Transactions, AConnectionTellsWhetherATransactionIsOpenOnIt)
{
    EXPECT_FALSE(first.inTransaction());
    {
        Transaction open(first);
        EXPECT_TRUE(first.inTransaction());
        EXPECT_FALSE(second.inTransaction());
        open.commit();
        EXPECT_FALSE(first.inTransaction());
    }
    {
        // Ends by its destructor alone, with neither commit nor rollback called.
        Transaction dropped(first);
    }
    EXPECT_FALSE(first.inTransaction()) << "a dropped transaction is rolled back and gone";
}
