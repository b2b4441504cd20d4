#pragma once
// Databases for tests: a throwaway embedded database per test, and the
// private Firebird server that the test script starts for tests that need
// several processes on one database.

#include "platform/sql/connection_params.h"

#include <QString>
#include <gtest/gtest.h>

#include <optional>

namespace redeem::testsupport {

// Where the private test server listens and where it keeps its databases,
// as the server script exports them (REDEEM_TEST_SERVER_*).
struct TestServer {
    QString host;
    int port = 0;
    QString directory;
    QString password;

    // Connection parameters (SYSDBA, through 127.0.0.1) for the database
    // file `fileName` in the server's directory.
    sql::ConnectionParams params(const QString &fileName) const;
};

// Where ThrowawayDatabase puts embedded databases: a test that makes one of
// its own beside them puts it here, since a process opens embedded databases
// of one directory only.
QString embeddedTestDirectory();

// The private server's coordinates; none when the environment lacks any.
std::optional<TestServer> testServerFromEnvironment();

// A test that needs the private server: skipped with a hint when the server
// is not set up, failed when REDEEM_REQUIRE_SERVER=1 says it must be.
class PrivateServerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    const TestServer &server() const { return *server_; }

  private:
    std::optional<TestServer> server_;
};

// A fresh, empty database for one test, removed when the test ends. Its text
// columns default to `defaultCharset`; connections use BIG_5.
class ThrowawayDatabase {
  public:
    // An embedded database in embeddedTestDirectory().
    explicit ThrowawayDatabase(const QString &defaultCharset = QStringLiteral("NONE"));
    // A database in the private server's directory, reached through it.
    explicit ThrowawayDatabase(const TestServer &server,
                               const QString &defaultCharset = QStringLiteral("NONE"));
    ~ThrowawayDatabase();
    ThrowawayDatabase(const ThrowawayDatabase &) = delete;
    ThrowawayDatabase &operator=(const ThrowawayDatabase &) = delete;

    // Embedded and user SYSDBA, or the server's coordinates.
    const sql::ConnectionParams &params() const { return params_; }
    // Runs statements separated by lines that end with ";" (see sql::runScript).
    void runScript(const QString &script) const;

  private:
    sql::ConnectionParams params_;
    bool onServer_ = false;
};

} // namespace redeem::testsupport
