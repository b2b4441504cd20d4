#pragma once
// A Firebird server of a test's own, started with the project's server
// script, which the test may stop, kill and start again without disturbing
// the tests that share the script's server.

#include "support/firebird_fixture.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace redeem::test {

class OwnServer {
  public:
    // `scriptEnvironment` is added to the script's environment at each start
    // (say REDEEM_TEST_SERVER_WIRE_CRYPT).
    explicit OwnServer(const QProcessEnvironment &scriptEnvironment = {});
    ~OwnServer();
    OwnServer(const OwnServer &) = delete;
    OwnServer &operator=(const OwnServer &) = delete;

    void start();
    void stop();
    // Ends the server with SIGKILL, as a crash would, and waits (bounded)
    // until it is gone.
    void kill();

    // A start may choose another port: ask again after each.
    sql::ConnectionParams params(const QString &fileName) const { return server_.params(fileName); }
    const testsupport::TestServer &coordinates() const { return server_; }

  private:
    void run(const QString &command);

    QProcessEnvironment scriptEnvironment_;
    QTemporaryDir directory_;
    testsupport::TestServer server_;
};

} // namespace redeem::test
