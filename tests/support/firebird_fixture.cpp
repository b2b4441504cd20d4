/*
 * Gives tests Firebird databases of their own, through the embedded engine in one temporary
 * directory or on a server named by environment variables. PrivateServerTest reads those variables
 * before each test body, while ThrowawayDatabase creates its database on construction and removes
 * it on destruction.
 */
#include "support/firebird_fixture.h"

#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/database_files.h"
#include "platform/sql/script.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

namespace redeem::testsupport {
namespace {

const char *const serverHint = "the private Firebird server is not set up: run "
                               "scripts/firebird-test-server.sh start DIR and source DIR/env "
                               "(REDEEM_TEST_SERVER_HOST, _PORT, _DIR, _PASSWORD)";

// A process runs the embedded engine for the databases of one directory: all
// of a test's throwaway databases lie in this one, removed when the test
// program ends.
const QTemporaryDir &embeddedDirectory()
{
    static const QTemporaryDir directory;
    if (!directory.isValid())
        throw Error(QStringLiteral("No temporary directory: %1").arg(directory.errorString()));
    return directory;
}

QString uniqueFileName()
{
    // Id128 writes the UUID as 32 hex digits without braces or hyphens.
    return QStringLiteral("test-%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128));
}

} // namespace

QString embeddedTestDirectory()
{
    return embeddedDirectory().path();
}

sql::ConnectionParams TestServer::params(const QString &fileName) const
{
    sql::ConnectionParams params;
    // For host localhost, port 3051 and directory /tmp/fb this gives
    // "localhost/3051:/tmp/fb/test-....fdb"; the path is one on the server's machine.
    params.database = QStringLiteral("%1/%2:%3/%4").arg(host).arg(port).arg(directory, fileName);
    params.user = QStringLiteral("SYSDBA");
    params.password = password;
    return params;
}

std::optional<TestServer> testServerFromEnvironment()
{
    TestServer server;
    server.host = qEnvironmentVariable("REDEEM_TEST_SERVER_HOST");
    // An unset or non-numeric port reads as 0, which the check below turns into "no server".
    server.port = qEnvironmentVariableIntValue("REDEEM_TEST_SERVER_PORT");
    server.directory = qEnvironmentVariable("REDEEM_TEST_SERVER_DIR");
    server.password = qEnvironmentVariable("REDEEM_TEST_SERVER_PASSWORD");
    if (server.host.isEmpty() || server.port <= 0 || server.directory.isEmpty() || server.password.isEmpty())
        return std::nullopt;
    return server;
}

void PrivateServerTest::SetUp()
{
    server_ = testServerFromEnvironment();
    if (server_)
        return;
    // FAIL and GTEST_SKIP both return from SetUp and keep the test body from running, so a body
    // can rely on server_ being set.
    if (qEnvironmentVariable("REDEEM_REQUIRE_SERVER") == QLatin1String("1"))
        FAIL() << "REDEEM_REQUIRE_SERVER=1, but " << serverHint;
    GTEST_SKIP() << serverHint;
}

ThrowawayDatabase::ThrowawayDatabase(const QString &defaultCharset)
{
    params_.database = embeddedDirectory().filePath(uniqueFileName());
    params_.user = QStringLiteral("SYSDBA");
    sql::createDatabase(params_, defaultCharset, sql::PageWrites::Buffered);
}

ThrowawayDatabase::ThrowawayDatabase(const TestServer &server, const QString &defaultCharset)
    : params_(server.params(uniqueFileName())), onServer_(true)
{
    sql::createDatabase(params_, defaultCharset, sql::PageWrites::Buffered);
}

ThrowawayDatabase::~ThrowawayDatabase()
{
    // An embedded database is a local file and can be deleted by path; one on the server has to be
    // dropped through the server.
    if (!onServer_) {
        QFile::remove(params_.database);
        return;
    }
    try {
        sql::dropDatabase(params_);
    } catch (const Error &error) {
        // An exception leaving a destructor would end the whole test program, so the error is
        // recorded as a test failure instead.
        ADD_FAILURE() << "the test database stays on the server: " << error.message().toStdString();
    }
}

void ThrowawayDatabase::runScript(const QString &script) const
{
    // Each call opens its own connection, so session state does not carry over from one script to
    // the next.
    sql::Connection connection(params_);
    sql::runScript(connection, script);
}

} // namespace redeem::testsupport
