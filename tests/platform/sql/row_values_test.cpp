/*
 * Checks RowValues, which carries a row to a prepared statement by position, against the same
 * values given by name. A RowValues is built with its list of names, its slots are filled by
 * index, and executeUncounted matches the names to the statement's placeholders. One object can be
 * filled again and run many times, so the tests also change the kind and length of its values
 * between runs and use it again after refused rows. Results are read back through the connection
 * in key order.
 */
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/script.h"
#include "platform/sql/sql_error.h"
#include "platform/sql/statement.h"
#include "platform/sql/transaction.h"
#include "platform/text/big5.h"
#include "support/firebird_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace redeem;
using namespace redeem::sql;

namespace {

class RowBinding : public ::testing::Test {
  protected:
    void SetUp() override
    {
        runScript(connection, QStringLiteral("create table T (K integer not null primary key, TXT varchar(20),\n"
                                             "  AMT double precision, N numeric(10,2), CNT integer, D date);\n"));
    }

    QList<QList<QVariant>> rows(const QString &columns)
    {
        // The columns come from the tests here, never from a user.
        return connection.query(QStringLiteral("select %1 from T order by K").arg(columns)).rows;
    }

    // Takes the work as a callable so that any call can be checked for its Error. Where none is
    // thrown it fails the test and returns an empty text.
    QString errorOf(const std::function<void()> &work)
    {
        try {
            work();
        } catch (const Error &error) {
            return error.message();
        }
        ADD_FAILURE() << "no error";
        return {};
    }

    // The connection is declared after the database so that it is opened later and closed earlier.
    testsupport::ThrowawayDatabase database;
    Connection connection{database.params()};
};

// The view does not own the bytes: the QByteArray has to outlive it. The length is passed along,
// so the text is not cut at a zero byte.
std::string_view bytesOf(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

} // namespace

// A row's value is stored as the same value given by name would be: every
// kind into every kind of column, each through the same prepared statement.
TEST_F(RowBinding, ARowsValueIsStoredAsTheSameValueGivenByName)
{
    // These are kept as named variables because the cases below refer to them by reference and
    // take views of their bytes when they run.
    const QByteArray bank = big5::encode(QStringLiteral("第一銀行"), {});
    const QByteArray date("2026/12/17");
    const QByteArray number("12");
    struct Case {
        const char *column;
        std::function<void(RowValues &)> set;
        QVariant given;
    };
    // Each case states one value twice: set puts it into slot 1, which is the name v below, and
    // given is the same value for the run by name. The empty text and null are separate cases
    // because they must stay distinct.
    const Case cases[] = {
        {"TXT", [&](RowValues &row) { row.setBig5(1, bytesOf(bank)); }, bank},
        {"TXT", [](RowValues &row) { row.setText(1, QStringLiteral("付款")); }, QStringLiteral("付款")},
        {"TXT", [](RowValues &row) { row.setNumber(1, 1.5); }, 1.5},
        {"TXT", [](RowValues &row) { row.setBig5(1, ""); }, QByteArray("")},
        {"TXT", [](RowValues &row) { row.setNull(1); }, QVariant()},
        {"D", [&](RowValues &row) { row.setBig5(1, bytesOf(date)); }, date},
        {"D", [](RowValues &row) { row.setText(1, QStringLiteral("2026-12-18")); }, QStringLiteral("2026-12-18")},
        {"CNT", [](RowValues &row) { row.setNumber(1, 2.5); }, 2.5},
        {"CNT", [](RowValues &row) { row.setText(1, QStringLiteral(" 42 ")); }, QStringLiteral(" 42 ")},
        {"N", [](RowValues &row) { row.setNumber(1, 12.25); }, 12.25},
        {"AMT", [](RowValues &row) { row.setNumber(1, 0.1); }, 0.1},
        {"AMT", [](RowValues &row) { row.setNull(1); }, QVariant()},
    };
    int key = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " <- " + c.given.toString().toStdString());
        const QString insert = QStringLiteral("insert into T (K, %1) values (:k, :v)").arg(c.column);
        RowValues row({QStringLiteral("k"), QStringLiteral("v")});
        // Each case takes two keys, the odd one for the row and the even one for the values by
        // name: the first case uses 1 and 2, the second 3 and 4.
        row.setNumber(0, ++key);
        c.set(row);
        Statement(connection, insert).executeUncounted(row);
        connection.execute(insert, {{"k", ++key}, {"v", c.given}});
        const QList<QList<QVariant>> stored =
            connection.query(QStringLiteral("select %1 from T where K in (:a, :b) order by K").arg(c.column),
                             {{"a", key - 1}, {"b", key}})
                .rows;
        // Both rows must be there before they are indexed. They are compared with each other and
        // not with a fixed value, so the test asks for equal treatment whatever the conversion
        // gives.
        ASSERT_EQ(stored.size(), 2);
        EXPECT_EQ(stored[0], stored[1]);
    }
    // Bytes given as a number's text are no number, as by name.
    RowValues row({QStringLiteral("k"), QStringLiteral("v")});
    // Twelve cases used the keys 1 to 24, so 100 is free and the error cannot come from a key
    // already taken.
    row.setNumber(0, 100);
    row.setBig5(1, bytesOf(number));
    EXPECT_THROW(Statement(connection, QStringLiteral("insert into T (K, CNT) values (:k, :v)")).executeUncounted(row),
                 Error);
}

// One prepared insert takes rows whose values change kind and length from
// one row to the next; what each row gave is what is stored.
TEST_F(RowBinding, RowsWhoseValuesChangeShapeAreEachStoredWhole)
{
    // This fills the 20-character column exactly. The rows after it hold null and then four bytes
    // of Big5, so leftovers of the longer text would show.
    const QByteArray longer("twenty characters...");
    const QByteArray chinese = big5::encode(QStringLiteral("兌現"), {});
    Transaction transaction(connection);
    Statement insert(transaction, QStringLiteral("insert into T (K, TXT, CNT, AMT) values (:k, :t, :c, :a)"));
    RowValues row({QStringLiteral("K"), QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("A")});
    // Every shape sets slots 1 to 3, since the same row object is used throughout and the values
    // would otherwise depend on the shape before. Across the shapes CNT goes from number to null,
    // text and number again, which changes the kind of value under one prepared statement.
    const std::function<void()> shapes[] = {
        [&] { row.setBig5(1, "a"); row.setNumber(2, 1); row.setNumber(3, 1.5); },
        [&] { row.setBig5(1, bytesOf(longer)); row.setNull(2); row.setNumber(3, 2.5); },
        [&] { row.setNull(1); row.setText(2, QStringLiteral("3")); row.setNull(3); },
        [&] { row.setBig5(1, bytesOf(chinese)); row.setNumber(2, 4); row.setText(3, QStringLiteral("4.5")); },
        [&] { row.setText(1, QStringLiteral("e")); row.setNumber(2, 5); row.setNumber(3, 5.5); },
    };
    int key = 0;
    for (const auto &shape : shapes) {
        row.setNumber(0, ++key);
        shape();
        insert.executeUncounted(row);
    }
    // The five inserts belong to one transaction, and it is committed before the rows are read
    // back through the connection.
    transaction.commit();
    const QList<QList<QVariant>> expected = {
        {QStringLiteral("a"), qint64(1), 1.5},
        {QStringLiteral("twenty characters..."), QVariant(), 2.5},
        {QVariant(), qint64(3), QVariant()},
        {QStringLiteral("兌現"), qint64(4), 4.5},
        {QStringLiteral("e"), qint64(5), 5.5},
    };
    EXPECT_EQ(rows(QStringLiteral("TXT, CNT, AMT")), expected);
}

TEST_F(RowBinding, NamesAreMatchedAsByNameAndErrorsNameTheParameter)
{
    Statement insert(connection, QStringLiteral("insert into T (K, TXT) values (:k, :txt)"));
    // Another order and another letter case find the same places.
    RowValues swapped({QStringLiteral("TXT"), QStringLiteral("K")});
    // Slots follow the order of the names given to RowValues, not that of the SQL: here 0 is TXT
    // and 1 is K.
    swapped.setBig5(0, "x");
    swapped.setNumber(1, 1);
    insert.executeUncounted(swapped);
    EXPECT_EQ(rows(QStringLiteral("K, TXT")), (QList<QList<QVariant>>{{qint64(1), QStringLiteral("x")}}));

    RowValues missing({QStringLiteral("k")});
    missing.setNumber(0, 2);
    // The four refused rows from here on all use key 2. Since none of them may be stored, the key
    // stays free and no error can come from a duplicate.
    EXPECT_TRUE(errorOf([&] { insert.executeUncounted(missing); }).contains(QStringLiteral("\"txt\"")));
    RowValues unknown({QStringLiteral("k"), QStringLiteral("txt"), QStringLiteral("cnd")});
    unknown.setNumber(0, 2);
    EXPECT_TRUE(errorOf([&] { insert.executeUncounted(unknown); }).contains(QStringLiteral("\"cnd\"")));
    RowValues notBig5({QStringLiteral("k"), QStringLiteral("txt")});
    notBig5.setNumber(0, 2);
    notBig5.setText(1, QString::fromUtf8("付款😀"));
    EXPECT_TRUE(errorOf([&] { insert.executeUncounted(notBig5); }).contains(QStringLiteral("U+1F600")));
    // Too long a text is Firebird's to refuse, not cut short.
    const QByteArray tooLong(30, 'x');
    RowValues longText({QStringLiteral("k"), QStringLiteral("txt")});
    longText.setNumber(0, 2);
    longText.setBig5(1, bytesOf(tooLong));
    EXPECT_TRUE(errorOf([&] { insert.executeUncounted(longText); })
                    .contains(QStringLiteral("expected length 20, actual 30")));
    // The statement still takes the rows it was given first.
    swapped.setNumber(1, 3);
    // Only the key was changed; slot 0 still holds x from the first run, so a row keeps its values
    // after it has been executed.
    insert.executeUncounted(swapped);
    // Keys 1 and 3 are there and 2 is not, so the refused rows left nothing behind and did not
    // spoil the statement.
    EXPECT_EQ(rows(QStringLiteral("K")), (QList<QList<QVariant>>{{qint64(1)}, {qint64(3)}}));
}
