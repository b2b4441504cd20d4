/*
 * Connects to a Firebird server run for the tests, through the network protocol, and checks what
 * depends on there being a server: two clients sharing a database, a refused login, and wire
 * compression. Each test makes its own database on that server and changes a copy of its
 * connection parameters where it needs other settings.
 */
#include "platform/sql/connection.h"
#include "platform/sql/script.h"
#include "platform/sql/sql_error.h"
#include "support/firebird_fixture.h"

#include <gtest/gtest.h>

using namespace redeem;
using namespace redeem::sql;

using PrivateServer = testsupport::PrivateServerTest;

TEST_F(PrivateServer, TwoClientsShareADatabaseThroughTheLoopback)
{
    testsupport::ThrowawayDatabase database(server());
    EXPECT_TRUE(database.params().database.startsWith(QStringLiteral("127.0.0.1/")));
    Connection writer(database.params());
    Connection reader(database.params());
    runScript(writer, QStringLiteral("create table T (K integer, TXT varchar(20));\n"));
    const QString text = QString::fromUtf8("兌現€碁");
    // The reader is a separate attachment and Firebird shows it committed rows only, so the insert
    // has to be committed by the time execute returns.
    writer.execute(QStringLiteral("insert into T values (:k, :t)"), {{"k", 1}, {"t", text}});
    const data::RecordTable table =
        reader.query(QStringLiteral("select TXT, octet_length(TXT) from T where K = :k"), {{"k", 1}});
    // Four characters at two bytes each in Big5 make 8; in UTF-8 they would take 12. The length
    // thus shows how the text is stored, not just that it survives the round trip.
    const QList<QList<QVariant>> expected = {{text, qint64(8)}};
    EXPECT_EQ(table.rows, expected);
}

TEST_F(PrivateServer, AWrongPasswordIsRefusedWithoutShowingIt)
{
    testsupport::ThrowawayDatabase database(server());
    ConnectionParams params = database.params();
    params.password = QStringLiteral("Wrong-Pw-Never-Shown");
    try {
        Connection connection(params);
        FAIL() << "connected with a wrong password";
    } catch (const SqlError &error) {
        EXPECT_TRUE(error.message().contains(params.database)) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("user name and password are not defined")))
            << error.message().toStdString();
        // Neither the password that was tried nor the server's real one may appear in the message.
        EXPECT_FALSE(error.message().contains(params.password));
        EXPECT_FALSE(error.message().contains(server().password));
    }
}

// A connection asks the server to compress the wire only when told to.
TEST_F(PrivateServer, WireCompressionIsUsedExactlyWhenAskedFor)
{
    testsupport::ThrowawayDatabase database(server());
    for (const bool asked : {true, false}) {
        ConnectionParams params = database.params();
        params.wireCompression = asked;
        Connection connection(params);
        // The server is asked about this very connection, so the answer is what was agreed on the
        // wire and not merely what the parameters requested.
        const data::RecordTable own = connection.query(
            QStringLiteral("select rdb$get_context('SYSTEM', 'WIRE_COMPRESSED') from rdb$database"));
        ASSERT_EQ(own.rows.size(), 1);
        EXPECT_EQ(own.rows[0][0].toString(), asked ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
}
