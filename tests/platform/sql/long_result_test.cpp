// Results long enough that their rows are packed and handed on on a thread
// of their own while the engine fetches the next ones: the same rows in the
// same order as one at a time, failures after the rows before them, and a
// caller that stops the fetching.

#include "platform/error.h"
#include "platform/sql/connection.h"
#include "support/firebird_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace redeem;
using namespace redeem::sql;

namespace {

constexpr int rowCount = 3000;

class LongResult : public ::testing::Test {
  protected:
    void SetUp() override
    {
        connection.execute(QStringLiteral("create table R (K integer not null, T varchar(20), N double precision)"));
        connection.execute(QStringLiteral("insert into R select K, iif(mod(K, 7) = 0, null, '第' || K || '張'), "
                                          "K / 4.0 from (select row_number() over () as K "
                                          "from RDB$TYPES A cross join RDB$TYPES B rows %1)")
                               .arg(rowCount));
    }

    // The connection answers afterwards, with no transaction left open.
    void expectUsable()
    {
        EXPECT_FALSE(connection.inTransaction());
        EXPECT_EQ(connection.query(QStringLiteral("select count(*) from R")).rows.value(0).value(0),
                  QVariant(qint64(rowCount)));
    }

    testsupport::ThrowawayDatabase database;
    Connection connection{database.params()};
};

} // namespace

TEST_F(LongResult, RowsComePackedInOrderAsTheyDoOneAtATime)
{
    const QString query = QStringLiteral("select K, T, N from R order by K");
    const data::RecordTable plain = connection.query(query);
    std::size_t calls = 0;
    bool eachCallOneMore = true;
    const data::PackedTable packed = connection.queryPacked(query, {}, {}, [&](const data::PackedTable &so_far) {
        eachCallOneMore = eachCallOneMore && so_far.rows.size() == ++calls;
    });

    EXPECT_TRUE(eachCallOneMore);
    EXPECT_EQ(calls, std::size_t(rowCount));
    // Packed with no one to hand each row to, the rows are fetched as they
    // are packed, and are the same.
    for (const data::PackedTable &table : {packed, connection.queryPacked(query)}) {
        ASSERT_EQ(qsizetype(table.rows.size()), plain.rows.size());
        for (qsizetype row = 0; row < plain.rows.size(); ++row)
            for (int column = 0; column < 3; ++column)
                ASSERT_EQ(table.rows[std::size_t(row)].value(column), plain.rows[row][column])
                    << "column " << column << " of row " << row;
    }
    expectUsable();
}

TEST_F(LongResult, AFailureComesAfterTheRowsBeforeIt)
{
    for (const int failingRow : {10, 2000}) {
        SCOPED_TRACE(failingRow);
        int handed = 0;
        QString message;
        try {
            connection.queryPacked(QStringLiteral("select K, 1 / (K - cast(:k as integer)) from R order by K"), {{"k", failingRow}},
                                   {}, [&](const data::PackedTable &) { ++handed; });
        } catch (const Error &failure) {
            message = failure.message();
        }
        EXPECT_TRUE(message.contains(QStringLiteral("divide by zero"), Qt::CaseInsensitive)) << message.toStdString();
        EXPECT_EQ(handed, failingRow - 1);
        expectUsable();
    }
}

TEST_F(LongResult, ACallerThatStopsEndsTheFetching)
{
    struct Enough {};
    for (const int stopAt : {10, 1000, rowCount}) {
        SCOPED_TRACE(stopAt);
        int handed = 0;
        EXPECT_THROW(connection.queryPacked(QStringLiteral("select K from R order by K"), {}, {},
                                            [&](const data::PackedTable &) {
                                                if (++handed == stopAt)
                                                    throw Enough();
                                            }),
                     Enough);
        EXPECT_EQ(handed, stopAt);
        expectUsable();
    }
}

TEST_F(LongResult, ACallerSlowerThanTheEngineGetsEveryRowInOrder)
{
    // Rows taken slower than they are fetched fill every batch the fetching
    // may keep waiting; the fetching then waits for room rather than drop or
    // reorder a row, and a caller that stops meanwhile still ends it.
    struct Enough {};
    const QString query = QStringLiteral("select K from R order by K");
    for (const int stopAt : {0, 600}) {
        SCOPED_TRACE(stopAt);
        int handed = 0;
        bool inOrder = true;
        const auto fetched = [&](const data::PackedTable &so_far) {
            ++handed;
            inOrder = inOrder && so_far.rows.back().value(0).toLongLong() == handed;
            if (handed % 50 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (handed == stopAt)
                throw Enough();
        };
        if (stopAt == 0)
            connection.queryPacked(query, {}, {}, fetched);
        else
            EXPECT_THROW(connection.queryPacked(query, {}, {}, fetched), Enough);
        EXPECT_TRUE(inOrder);
        EXPECT_EQ(handed, stopAt == 0 ? rowCount : stopAt);
        expectUsable();
    }
}
