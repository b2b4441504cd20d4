/*
 * Stores texts in Firebird databases and checks the bytes that really lie in the column, since
 * reading back through the same conversion could hide a mistake. The parameterised test runs once
 * for each of two database character sets; the others create a database of their own for the code
 * page 950 additions and the column widths. Each test creates its database first, then opens one
 * connection and makes table T through it.
 */
#include "platform/sql/connection.h"
#include "platform/sql/script.h"
#include "platform/sql/sql_error.h"
#include "support/firebird_fixture.h"

#include <gtest/gtest.h>

using namespace redeem;
using namespace redeem::sql;

namespace {

// The hex is in lower case with two digits a byte, the form storedHex() builds, so the two can be
// compared directly.
struct TextCase {
    const char *utf8;
    const char *big5Hex;
};

// Texts whose Big5 bytes are known independently of the program's own
// conversion; the last three are code page 950 additions.
const TextCase texts[] = {
    {"FormRedeem", "466f726d52656465656d"},
    {"應付票據批次兌現", "c0b3a549b2bcbedaa7e5a6b8a749b27b"},
    {"€", "a3e1"},
    {"碁", "f9d6"},
    {"╔", "f9dd"},
};

class Big5Texts : public ::testing::TestWithParam<const char *> {
  protected:
    void SetUp() override
    {
        runScript(connection, QStringLiteral("create table T (K integer, TXT varchar(50));\n"));
    }

    // The stored bytes as hex, read byte by byte through OCTETS so that no
    // conversion of ours or of Firebird's can hide them.
    QByteArray storedHex(int key)
    {
        // P counts from 1 to 100, enough for 50 characters of two bytes. The join keeps one row
        // for each stored byte, and the order by puts them in sequence; without it the hex could
        // come out shuffled. An empty text gives no rows and so an empty result.
        const data::RecordTable bytes = connection.query(
            QStringLiteral("with recursive P (I) as (select 1 from RDB$DATABASE union all\n"
                           "  select I + 1 from P where I < 100)\n"
                           "select ascii_val(substring(cast(T.TXT as varchar(100) character set octets)\n"
                           "  from P.I for 1))\n"
                           "from T join P on P.I <= octet_length(T.TXT) where T.K = :k order by P.I"),
            {{"k", key}});
        QByteArray hex;
        // Padding keeps two digits for small values: 10 becomes 0a, not a, which would shift
        // everything after it.
        for (const QList<QVariant> &byte : bytes.rows)
            hex.append(QByteArray::number(byte.value(0).toLongLong(), 16).rightJustified(2, '0'));
        return hex;
    }

    testsupport::ThrowawayDatabase database{QString::fromLatin1(GetParam())};
    // Declared after the database so that it can use its parameters and is destroyed first, while
    // the database still exists.
    Connection connection{database.params()};
};

} // namespace

TEST_P(Big5Texts, PlainBig5TextsAreStoredAsTheirBytesAndReadBack)
{
    // Only the first two texts run here; the code page 950 additions are tried on a NONE database
    // alone.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(texts[i].utf8);
        const QString text = QString::fromUtf8(texts[i].utf8);
        connection.execute(QStringLiteral("insert into T values (:k, :t)"), {{"k", i}, {"t", text}});
        EXPECT_EQ(storedHex(i), QByteArray(texts[i].big5Hex));
        EXPECT_EQ(
            connection.query(QStringLiteral("select TXT from T where K = :k"), {{"k", i}}).rows.value(0),
            QList<QVariant>{text});
    }
}

// Each value reaches the fixture as GetParam() and becomes the character set of a new database, so
// the two runs share no rows.
INSTANTIATE_TEST_SUITE_P(DatabaseCharsets, Big5Texts, ::testing::Values("NONE", "BIG_5"));

TEST(Big5TextsOnANoneDatabase, CodePage950AdditionsRoundTripAsTheirBytes)
{
    testsupport::ThrowawayDatabase database;
    Connection connection(database.params());
    runScript(connection, QStringLiteral("create table T (K integer, TXT varchar(50));\n"));
    for (int i = 0; i < int(std::size(texts)); ++i) {
        SCOPED_TRACE(texts[i].utf8);
        const QString text = QString::fromUtf8(texts[i].utf8);
        connection.execute(QStringLiteral("insert into T values (:k, :t)"), {{"k", i}, {"t", text}});
        const data::RecordTable stored =
            connection.query(QStringLiteral("select TXT, octet_length(TXT) from T where K = :k"), {{"k", i}});
        // Fatal, because the next lines index row 0 without asking whether it is there.
        ASSERT_EQ(stored.rows.size(), 1);
        EXPECT_EQ(stored.rows[0][0], QVariant(text));
        // Two hex digits make one byte: the 20 digits of FormRedeem are 10 bytes, the 4 of the
        // euro sign are 2.
        EXPECT_EQ(stored.rows[0][1], QVariant(qint64(qstrlen(texts[i].big5Hex) / 2)));
        // Both sides are compared as octets, so the row is found only if the bound parameter
        // arrives as the very bytes that were stored.
        const QVariant found = connection
                                   .query(QStringLiteral("select count(*) from T where K = :k and "
                                                         "cast(TXT as varchar(50) character set octets) = "
                                                         "cast(:t as varchar(50) character set octets)"),
                                          {{"k", i}, {"t", text}})
                                   .rows.value(0)
                                   .value(0);
        EXPECT_EQ(found, QVariant(qint64(1)));
    }
}

TEST(Big5TextsOnANoneDatabase, WidthsCountBytesAndOneMoreCharacterIsATruncationError)
{
    testsupport::ThrowawayDatabase database;
    Connection connection(database.params());
    runScript(connection, QStringLiteral("create table T (TXT varchar(50));\n"));
    const QString fits(25, QChar(0x514C)); // 兌, two bytes in Big5: exactly 50 bytes
    connection.execute(QStringLiteral("insert into T values (:t)"), {{"t", fits}});
    EXPECT_EQ(connection.query(QStringLiteral("select TXT from T")).rows.value(0), QList<QVariant>{fits});
    try {
        // 26 characters of two bytes are 52 bytes, one character more than the column's 50; the
        // error has to report that length.
        connection.execute(QStringLiteral("insert into T values (:t)"), {{"t", fits + QChar(0x514C)}});
        FAIL() << "26 Chinese characters went into 50 bytes";
    } catch (const SqlError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("actual 52"))) << error.message().toStdString();
    }
    // The refused insert must not leave a shortened row behind, so the count is still 1.
    EXPECT_EQ(connection.query(QStringLiteral("select count(*) from T")).rows.value(0),
              QList<QVariant>{qint64(1)});
}

TEST(Big5TextsOnABig5Database, TextColumnsAreTwoBytesACharacterWide)
{
    testsupport::ThrowawayDatabase database(QStringLiteral("BIG_5"));
    Connection connection(database.params());
    runScript(connection,
              QStringLiteral("create table T (TXT varchar(50), C char(2) character set none);\n"));
    // A select on an empty table still describes its columns, so no row is needed.
    const data::RecordTable table = connection.query(QStringLiteral("select * from T"));
    ASSERT_EQ(table.fields.size(), 2);
    // Sizes are in bytes: 50 characters of two bytes give 100, while C overrides the database's
    // character set and stays at one byte a character, so 2.
    EXPECT_EQ(table.fields[0].size, 100);
    EXPECT_EQ(table.fields[1].size, 2);
}
