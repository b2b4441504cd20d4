/*
 * Runs statements with named values against a real Firebird table and reads the outcome back, to
 * pin down how a value given by name reaches its placeholder. Values go in through Connection or a
 * prepared Statement, are matched to names without regard to letter case, converted to what the
 * column takes, and read back through single() or a query. Refused values are checked by the text
 * of the error, and mostly also by the rows that are absent afterwards. Each test gets its own
 * database and table, so keys may repeat from one test to the next.
 */
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/script.h"
#include "platform/sql/sql_error.h"
#include "platform/sql/statement.h"
#include "platform/text/big5.h"
#include "support/firebird_fixture.h"

#include <gtest/gtest.h>

using namespace redeem;
using namespace redeem::sql;

namespace {

class ParameterBinding : public ::testing::Test {
  protected:
    // The columns cover the kinds a value is converted to: text of limited length, floating point,
    // a scaled number and an integer. K is the primary key, so a test that inserts several rows
    // has to give each its own key.
    void SetUp() override
    {
        runScript(connection,
                  QStringLiteral("create table T (K integer not null primary key, TXT varchar(20),\n"
                                 "  AMT double precision, N numeric(10,2), CNT integer);\n"));
    }

    // For queries that give one value. A wrong row count fails the test but does not stop it, and
    // value(0) on an empty list yields an invalid QVariant instead of reading out of range.
    QVariant single(const QString &sql, const Params &params = {})
    {
        const data::RecordTable table = connection.query(sql, params);
        EXPECT_EQ(table.rows.size(), 1);
        return table.rows.value(0).value(0);
    }

    // Returns the message of the Error the statement must raise. If nothing is thrown the test is
    // marked failed and an empty text comes back, so the caller's search for a mention fails as
    // well. Exceptions of another type are not caught here.
    QString errorOf(const QString &sql, const Params &params)
    {
        try {
            connection.execute(sql, params);
        } catch (const Error &error) {
            return error.message();
        }
        ADD_FAILURE() << "no error for " << sql.toStdString();
        return {};
    }

    // The order of these two members matters: the database has to exist before the connection
    // takes its parameters, and members are destroyed in reverse, so the connection closes before
    // the database goes.
    testsupport::ThrowawayDatabase database;
    Connection connection{database.params()};
};

} // namespace

TEST_F(ParameterBinding, ARepeatedNameBindsEveryPlaceItAppears)
{
    connection.execute(QStringLiteral("insert into T (K, CNT, TXT) values (:k, :k, :t)"),
                       {{"k", 7}, {"t", "x"}});
    // The names are written in capitals here and given in small letters, so this also shows that
    // letter case does not matter when they are matched.
    EXPECT_EQ(single(QStringLiteral("select CNT from T where K = :K and TXT = :T"), {{"k", 7}, {"t", "x"}}),
              QVariant(qint64(7)));
}

TEST_F(ParameterBinding, AColonInsideALiteralIsText)
{
    // Only k is given. If the text inside the quotes were searched for names, :t would count as a
    // parameter without a value and the insert would fail.
    connection.execute(QStringLiteral("insert into T (K, TXT) values (:k, ':k -- /* :t')"), {{"k", 1}});
    EXPECT_EQ(single(QStringLiteral("select TXT from T")), QVariant(QStringLiteral(":k -- /* :t")));
}

TEST_F(ParameterBinding, ANullValueBindsNull)
{
    // Null is given in two forms, an invalid QVariant and a valid one holding nullptr. Both have
    // to arrive as null, whatever the type of the column.
    connection.execute(QStringLiteral("insert into T (K, TXT, AMT, CNT) values (1, :t, :a, :c)"),
                       {{"t", QVariant()}, {"a", QVariant()}, {"c", QVariant::fromValue(nullptr)}});
    const data::RecordTable table = connection.query(QStringLiteral("select TXT, AMT, CNT from T"));
    ASSERT_EQ(table.rows.size(), 1);
    for (const QVariant &value : table.rows[0])
        EXPECT_FALSE(value.isValid());
    // An ordinary = with null is never true in SQL and would count no row. With "is not distinct
    // from" null matches null, so a count of 1 proves that the parameter arrived as null.
    EXPECT_EQ(single(QStringLiteral("select count(*) from T where TXT is not distinct from :t"),
                     {{"t", QVariant()}}),
              QVariant(qint64(1)));
    // A placeholder tested only for null carries no type of its own.
    const QString unlessGiven = QStringLiteral("select count(*) from T where :t is null or TXT = :t");
    // The one row has a null TXT. Given null, the first condition holds and the row counts; given
    // x, the first is false and null = 'x' is unknown, so the count is 0.
    EXPECT_EQ(single(unlessGiven, {{"t", QVariant()}}), QVariant(qint64(1)));
    EXPECT_EQ(single(unlessGiven, {{"t", QStringLiteral("x")}}), QVariant(qint64(0)));
}

TEST_F(ParameterBinding, MissingUnknownAndUnusableValuesAreErrorsNamingTheParameter)
{
    struct Case {
        const char *what;
        QString sql;
        Params params;
        QStringList mentions;
    };
    const QString insert = QStringLiteral("insert into T (K, TXT, CNT) values (:k, :txt, :cnt)");
    // Each case breaks one thing, and its mentions are the parts of the message that lead a reader
    // to it: the quoted parameter name, the unusable value, or the code point that Big5 lacks.
    const Case cases[] = {
        {"missing value", insert, {{"k", 1}, {"cnt", 1}}, {"\"txt\""}},
        {"unknown name", insert, {{"k", 1}, {"txt", "a"}, {"cnt", 1}, {"cnd", 2}}, {"\"cnd\""}},
        {"not a number", insert, {{"k", 1}, {"txt", "a"}, {"cnt", "12a"}}, {"\"cnt\"", "12a"}},
        {"not Big5",
         insert,
         {{"k", 1}, {"txt", QString::fromUtf8("付款😀")}, {"cnt", 1}},
         {"\"txt\"", "U+1F600"}},
        {"positional mixed in",
         QStringLiteral("insert into T (K, TXT) values (?, :txt)"),
         {{"txt", "a"}},
         {"?"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = errorOf(c.sql, c.params);
        for (const QString &mention : c.mentions)
            EXPECT_TRUE(message.contains(mention)) << message.toStdString();
    }
    // None of the refused inserts may have left a row behind.
    EXPECT_EQ(single(QStringLiteral("select count(*) from T")), QVariant(qint64(0)));
}

TEST_F(ParameterBinding, ValuesAreConvertedAsTheColumnAsks)
{
    struct Case {
        const char *column;
        QVariant given;
        QVariant stored;
    };
    const Case cases[] = {
        {"CNT", QStringLiteral(" 42 "), qint64(42)},
        {"CNT", 2.5, qint64(3)}, // Firebird rounds
        {"CNT", true, qint64(1)},
        {"AMT", qint64(7), 7.0},
        {"AMT", QStringLiteral("1.25"), 1.25},
        {"N", 12.25, 12.25},
        {"N", QStringLiteral("3"), 3.0},
        {"TXT", 12, QStringLiteral("12")},
        {"TXT", 1.5, QStringLiteral("1.5")},
        // Bytes are a text's Big5 bytes, as they are.
        {"TXT", redeem::big5::encode(QStringLiteral("第一銀行"), {}), QStringLiteral("第一銀行")},
        {"TXT", QByteArray("A-12"), QStringLiteral("A-12")},
    };
    // Every case inserts its own row, so the key goes up each time; the value is then read back by
    // that key.
    int key = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " <- " + c.given.toString().toStdString());
        ++key;
        // Column names here come from the table above, never from a user.
        connection.execute(QStringLiteral("insert into T (K, %1) values (:k, :v)").arg(c.column),
                           {{"k", key}, {"v", c.given}});
        const QVariant stored =
            single(QStringLiteral("select %1 from T where K = :k").arg(c.column), {{"k", key}});
        // The type is compared on its own because QVariant may call two numbers of different types
        // equal, such as 3 and 3.0. Without this line an integer column read back as a double
        // could pass.
        EXPECT_EQ(stored.typeId(), c.stored.typeId());
        EXPECT_EQ(stored, c.stored);
    }
}

TEST_F(ParameterBinding, APreparedStatementTakesChangingValues)
{
    Statement insert(connection, QStringLiteral("insert into T (K, TXT, CNT) values (:k, :t, :c)"));
    // The second text fills all 20 characters of the column. The null and the one-letter text
    // after it would show anything left over from the longer value of an earlier run.
    const QVariant texts[] = {QStringLiteral("a"), QStringLiteral("twenty characters..."), QVariant(),
                              QStringLiteral("b")};
    // The same placeholder gets an integer, a double, null and text in turn, so the conversion has
    // to be chosen anew for each run. 2.5 is stored as 3 and the text 4 as the number 4.
    const QVariant counts[] = {1, 2.5, QVariant(), QStringLiteral("4")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(insert.execute({{"k", i}, {"t", texts[i]}, {"c", counts[i]}}), 1);

    const data::RecordTable table = connection.query(QStringLiteral("select TXT, CNT from T order by K"));
    ASSERT_EQ(table.rows.size(), 4);
    const QList<QList<QVariant>> expected = {{QStringLiteral("a"), qint64(1)},
                                             {QStringLiteral("twenty characters..."), qint64(3)},
                                             {QVariant(), QVariant()},
                                             {QStringLiteral("b"), qint64(4)}};
    EXPECT_EQ(table.rows, expected);
}

// A prepared statement matches names to its places once for a run of values
// given the same way; a run that names them otherwise is matched afresh.
TEST_F(ParameterBinding, APreparedStatementMatchesNamesHoweverEachRunGivesThem)
{
    Statement insert(connection, QStringLiteral("insert into T (K, TXT, CNT) values (:k, :t, :c)"));
    // Gives an empty text when the run succeeds, so a check that looks for a parameter name in it
    // fails then too.
    const auto errorOfRun = [&](const Params &params) {
        try {
            insert.execute(params);
        } catch (const Error &error) {
            return error.message();
        }
        return QString();
    };
    insert.execute({{"k", 1}, {"t", "a"}, {"c", 10}});
    // Same names as the run before, but in another order and with K in capitals. Places remembered
    // by position alone would put 20 into K and 2 into TXT.
    insert.execute({{"c", 20}, {"K", 2}, {"t", "b"}});
    EXPECT_TRUE(errorOfRun({{"c", 30}, {"K", 3}}).contains(QStringLiteral("\"t\"")));
    EXPECT_TRUE(errorOfRun({{"c", 30}, {"K", 3}, {"t", "c"}, {"x", 1}}).contains(QStringLiteral("\"x\"")));
    // Repeats the order used before the two refused runs, and the next line goes back to the very
    // first one. A failed run must not leave a matching behind that spoils later ones.
    insert.execute({{"c", 40}, {"K", 4}, {"t", "d"}});
    insert.execute({{"k", 5}, {"t", "e"}, {"c", 50}});

    // Key 3 is absent from the expected rows because both runs that used it were refused.
    const data::RecordTable table = connection.query(QStringLiteral("select K, TXT, CNT from T order by K"));
    const QList<QList<QVariant>> expected = {{qint64(1), QStringLiteral("a"), qint64(10)},
                                             {qint64(2), QStringLiteral("b"), qint64(20)},
                                             {qint64(4), QStringLiteral("d"), qint64(40)},
                                             {qint64(5), QStringLiteral("e"), qint64(50)}};
    EXPECT_EQ(table.rows, expected);
}

TEST_F(ParameterBinding, AnUncountedRunDoesItsWorkAllTheSame)
{
    Statement insert(connection, QStringLiteral("insert into T (K, TXT) values (:k, :t)"));
    // With no count to check, the select below has to prove that both rows were stored with their
    // own values.
    insert.executeUncounted({{"k", 1}, {"t", "a"}});
    insert.executeUncounted({{"k", 2}, {"t", "b"}});
    EXPECT_EQ(
        single(QStringLiteral("select count(*) from T where K = 1 and TXT = 'a' or K = 2 and TXT = 'b'")),
        QVariant(qint64(2)));
    EXPECT_THROW(insert.executeUncounted({{"k", 1}, {"t", "c"}}), Error); // the key is taken
}

// Values set again by name replace the earlier ones, whichever order the
// names come in and however they are written.
TEST(Params, SettingANameAgainReplacesItsValue)
{
    Params params;
    params.set("a", 1).set("b", 2).set("c", 3);
    // The first repeat follows the original order; the next line starts with the last name,
    // written in capitals, and then jumps back to the first.
    params.set("a", 10).set("b", 20).set("c", 30);
    params.set("C", 300).set("a", 100);
    ASSERT_EQ(params.size(), 3);
    EXPECT_EQ(params.value(params.indexOf("a")), QVariant(100));
    EXPECT_EQ(params.value(params.indexOf("b")), QVariant(20));
    EXPECT_EQ(params.value(params.indexOf("c")), QVariant(300));
    // Setting C replaced the value 30 with 300 but kept the entry's place and its first spelling.
    EXPECT_EQ(params.name(2), QStringLiteral("c"));
    EXPECT_EQ(params.indexOf("d"), -1);
}

TEST_F(ParameterBinding, ATextLongerThanItsPlaceIsFirebirdsErrorNotCutShort)
{
    connection.execute(QStringLiteral("insert into T (K, TXT) values (1, 'short')"));
    try {
        // Thirty characters are compared with a varchar(20). A text cut to 20 would simply match
        // nothing, and the caller would take an empty result for a true answer.
        connection.query(QStringLiteral("select K from T where TXT = :t"), {{"t", QString(30, u'x')}});
        FAIL() << "no error";
    } catch (const SqlError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("expected length 20, actual 30")))
            << error.message().toStdString();
    }
}
