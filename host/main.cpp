// redeem-host: loads libRedeem.so from its own directory and runs the
// note-cashing window through ShowForm, as a host program of the suite does.
//
//   redeem-host              run the window
//   redeem-host --demo DIR   lay out a demo host directory DIR (unless it
//                            exists) and run the window from there
//
// Exit status: 0 after the window closed, 1 when it could not be run, 2 on
// wrong arguments.

#include "demo_launch.h"
#include "messages.h"
#include "module_run.h"
#include "platform/error.h"
#include "platform/os/display.h"
#include "platform/os/host_directory.h"

#include <QtGlobal>

int main(int argc, char **argv)
{
    using redeem::host::complain;
    const bool demo = argc == 3 && qstrcmp(argv[1], "--demo") == 0;
    if (argc != 1 && !demo) {
        complain(QStringLiteral("usage: redeem-host [--demo DIR]"));
        return 2;
    }
    // The module asks again, and keeps its answer open for the window.
    if (const std::optional<QString> problem = redeem::os::DisplayCheck().problem()) {
        complain(*problem);
        return 1;
    }
    try {
        if (demo)
            return redeem::host::runDemo(QString::fromLocal8Bit(argv[2]));
        return redeem::host::runModule(redeem::os::hostDirectory());
    } catch (const redeem::Error &error) {
        complain(error.message());
        return 1;
    }
}
