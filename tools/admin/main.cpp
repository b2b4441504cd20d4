// redeem-admin: the administrator's tool of a host directory: writes and reads its saved
// record-set files, creates the module's database, checks and upgrades the suite's database
// for the module, and prints the diagnostic log.

#include "admin/admin_commands.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return redeem::admin::runAdminCommand(app.arguments().mid(1), out, err);
}
