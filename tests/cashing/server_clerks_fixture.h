#pragma once
// Clerks as processes of their own on a throwaway database of the private
// Firebird server: the module's tables, account A1 with funds to cash from,
// and the clerk fixture (tests/fixtures/clerk.cpp) started, let go and
// awaited within a bound.

#include "platform/sql/connection.h"
#include "schema/module_database.h"
#include "support/bounded_process.h"
#include "support/firebird_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>

namespace redeem::cashing {

inline constexpr int processBound = 120000;

class ServerClerksTest : public testsupport::PrivateServerTest {
  protected:
    void SetUp() override
    {
        PrivateServerTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        database = std::make_unique<testsupport::ThrowawayDatabase>(server());
        schema::createModuleTables(database->params(), schema::Contents::TablesOnly);
        connection = std::make_unique<sql::Connection>(database->params());
        connection->execute(QStringLiteral("insert into BANK_ACCOUNT (ACNT_ID, NOW_AMT) values ('A1', 1e9)"));
    }

    // A clerk process given `arguments` after the database, attached and
    // waiting for go().
    std::unique_ptr<QProcess> startClerk(const QStringList &arguments)
    {
        auto clerk = std::make_unique<QProcess>();
        clerk->start(QCoreApplication::applicationDirPath() + QStringLiteral("/clerk"),
                     QStringList{database->params().database} + arguments);
        const QDeadlineTimer deadline(processBound);
        while (!clerk->canReadLine() && !deadline.hasExpired() && clerk->state() != QProcess::NotRunning)
            clerk->waitForReadyRead(100);
        EXPECT_EQ(clerk->readLine().trimmed(), QByteArray("ready"))
            << clerk->readAllStandardError().toStdString();
        return clerk;
    }

    static void go(const std::unique_ptr<QProcess> &clerk) { clerk->closeWriteChannel(); }

    // The numbers a clerk saved, after it ended without a problem.
    static QStringList finish(const std::unique_ptr<QProcess> &clerk)
    {
        const test::ProcessOutcome outcome = test::finishBounded(*clerk, processBound);
        EXPECT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        return outcome.output.split(u'\n', Qt::SkipEmptyParts);
    }

    std::unique_ptr<testsupport::ThrowawayDatabase> database;
    std::unique_ptr<sql::Connection> connection;
};

} // namespace redeem::cashing
