#pragma once

#include "hostfiles/sign_in.h"
#include "platform/sql/connection_params.h"
#include "platform/ui/message_boxes.h"

#include <QString>
#include <functional>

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
};

} // namespace redeem::cashing
