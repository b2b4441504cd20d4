#pragma once

#include "hostfiles/sign_in.h"
#include "platform/os/program_launcher.h"
#include "platform/sql/connection_params.h"
#include "platform/ui/message_boxes.h"

#include <QString>
#include <functional>
#include <memory>

namespace redeem::cashing {

// What the document window takes from the module that builds it: where the
// host's files are, how to reach the database, how to speak to the user,
// and the module-wide sign-in values it fills and reads.
struct RedeemEnvironment {
    QString hostDirectory;
    // Looks the connection definition up afresh at every connect.
    std::function<sql::ConnectionParams()> connectionDefinition;
    ui::MessageBoxes &boxes;
    hostfiles::SignInValues &signIn;
    // Starts the suite's sibling programs; when none is given, they are
    // started from the host directory.
    std::shared_ptr<os::ProgramLauncher> programs{};
};

} // namespace redeem::cashing
