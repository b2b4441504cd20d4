// redeem-admin: writes and reads the saved record-set files of a host directory.

#include "admin/admin_commands.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return redeem::admin::runAdminCommand(app.arguments().mid(1), out, err);
}
