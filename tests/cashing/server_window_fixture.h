#pragma once
// Cashing windows in the test's own process on databases of a Firebird
// server: a host directory with every file the window reads, and message
// boxes that record instead of showing.

#include "cashing/tformredeem.h"
#include "platform/sql/connection_params.h"
#include "support/firebird_fixture.h"
#include "support/host_files.h"
#include "support/recording_message_boxes.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace redeem::cashing {

class ServerWindowTest : public testsupport::PrivateServerTest {
  protected:
    void SetUp() override
    {
        PrivateServerTest::SetUp();
        ASSERT_TRUE(hostRoot.isValid());
        test::writeWindowFiles(hostDirectory);
    }

    // A test that failed shows what its windows said.
    void TearDown() override
    {
        if (HasFailure())
            std::cout << "What the windows said:\n" << boxes.transcript();
    }

    // A created window on the screen, on the database `params` names.
    std::unique_ptr<TFormRedeem> openWindow(const sql::ConnectionParams &params)
    {
        auto window = std::make_unique<TFormRedeem>(
            RedeemEnvironment{hostDirectory, [params] { return params; }, boxes, signIn});
        window->runFormCreate();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    QTemporaryDir hostRoot;
    const QString hostDirectory = hostRoot.path() + u'/';
    test::RecordingMessageBoxes boxes;
    hostfiles::SignInValues signIn;
};

} // namespace redeem::cashing
