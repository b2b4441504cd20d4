#pragma once
// redeem-admin's commands run in the test's own process, with what the last
// one wrote kept for the test to read.

#include "admin/admin_commands.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <gtest/gtest.h>

namespace redeem::test {

class AdminCommandTest : public ::testing::Test {
  protected:
    // The command's exit code; its output and errors land in out and err.
    int run(const QStringList &arguments)
    {
        out.clear();
        err.clear();
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        return admin::runAdminCommand(arguments, outStream, errStream);
    }

    QString out;
    QString err;
};

} // namespace redeem::test
