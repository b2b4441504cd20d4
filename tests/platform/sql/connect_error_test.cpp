/*
 * Provokes failures to connect and to create a database, and checks that the SqlError names the
 * database and the cause without giving away the password. A helper turns the expected exception
 * into its message, which each case then searches. The last test opens nothing: it only sorts
 * address strings into local paths and server addresses.
 */
#include "platform/sql/connection.h"
#include "platform/sql/database_files.h"
#include "platform/sql/sql_error.h"
#include "support/firebird_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace redeem;
using namespace redeem::sql;

namespace {

// Unlikely to occur in a message by chance, so finding it there means that the password leaked.
const QString secret = QStringLiteral("Pw-Never-Shown-42");

// A port on 127.0.0.1 that nothing listens on: the system hands out a free
// one, and it is let go at once.
int closedLocalPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // The braces leave the port at 0, which makes bind() choose one; getsockname() then overwrites
    // address with the choice.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr *>(&address), length);
    ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

// An unexpected success is recorded as a failure and gives an empty text, so the caller's searches
// for the name and the reason fail too.
QString connectError(const ConnectionParams &params)
{
    try {
        Connection connection(params);
    } catch (const SqlError &error) {
        return error.message();
    }
    ADD_FAILURE() << "connected to " << params.database.toStdString();
    return {};
}

} // namespace

TEST(ConnectErrors, NameTheDatabaseAndFirebirdsReasonButNeverThePassword)
{
    struct Case {
        const char *what;
        QString database;
        QString reason;
    };
    const Case cases[] = {
        {"missing file", QStringLiteral("/nonexistent-redeem-dir/none.fdb"), QStringLiteral("No such file")},
        {"nothing listens", QStringLiteral("127.0.0.1/%1:/tmp/none.fdb").arg(closedLocalPort()),
         QStringLiteral("Unable to complete network request to host \"127.0.0.1\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ConnectionParams params;
        params.database = c.database;
        params.user = QStringLiteral("SYSDBA");
        params.password = secret;
        const QString message = connectError(params);
        // The address must appear in quotes exactly as it was given, with host and port where it
        // has them.
        EXPECT_TRUE(message.contains(QStringLiteral("\"%1\"").arg(c.database))) << message.toStdString();
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
        EXPECT_FALSE(message.contains(secret)) << message.toStdString();
    }
}

TEST(ConnectErrors, CreatingOverAnExistingFileFailsNamingIt)
{
    testsupport::ThrowawayDatabase existing;
    try {
        createDatabase(existing.params());
        FAIL() << "created over an existing database";
    } catch (const SqlError &error) {
        EXPECT_TRUE(error.message().contains(existing.params().database)) << error.message().toStdString();
    }
    // Opening it once more shows that the refused creation did not damage or remove the existing
    // database.
    Connection stillThere(existing.params());
}

TEST(DatabaseAddresses, ServerOnlyWithAHostPrefix)
{
    struct Case {
        const char *database;
        bool server;
    };
    // A host and a colon before the path make a server address, with or without a port; a slash
    // alone does not, so data/orbis.fdb is local.
    const Case cases[] = {
        {"/var/lib/orbis/orbis.fdb", false},
        {"orbis.fdb", false},
        {"data/orbis.fdb", false},
        {"db.example:/srv/orbis.fdb", true},
        {"127.0.0.1/3051:/srv/orbis.fdb", true},
        {"localhost:orbis", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.database);
        EXPECT_EQ(isServerAddress(QString::fromLatin1(c.database)), c.server);
    }
}
