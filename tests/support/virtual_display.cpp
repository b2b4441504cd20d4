#include "support/virtual_display.h"

#include "support/bounded_process.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace redeem::test {

VirtualDisplay::VirtualDisplay(Resets resets)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        why_ = QStringLiteral("Xvfb is not installed (Debian package xvfb)");
        return;
    }
    // Xvfb's own search for a free number starts at 0 for everyone, and two
    // servers racing for one number can leave the winner without its
    // socket; so each test process starts its search at a number of its own
    // and tries the next one when that is taken. -displayfd tells when the
    // server accepts connections; -noreset keeps it from starting afresh,
    // and refusing connections meanwhile, each time its last client leaves.
    const int first = 200 + int(QCoreApplication::applicationPid() % 500) * 3;
    for (int number = first; number < first + 10; ++number) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        QStringList arguments = {QStringLiteral(":%1").arg(number), QStringLiteral("-displayfd"),
                                 QStringLiteral("1"),         QStringLiteral("-screen"),
                                 QStringLiteral("0"),         QStringLiteral("640x480x24"),
                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")};
        if (resets == Resets::Never)
            arguments << QStringLiteral("-noreset");
        server_.start(program, arguments);
        QByteArray written;
        while (!written.contains('\n') && server_.waitForReadyRead(30000))
            written += server_.readAllStandardOutput();
        if (written.contains('\n')) {
            name_ = QStringLiteral(":%1").arg(number);
            return;
        }
        why_ = QStringLiteral("Xvfb did not come up: %1")
                   .arg(QString::fromLocal8Bit(server_.readAllStandardError()));
        finishBounded(server_, 5000);
    }
}

VirtualDisplay::~VirtualDisplay()
{
    if (server_.state() == QProcess::NotRunning)
        return;
    server_.terminate();
    finishBounded(server_, 5000);
}

} // namespace redeem::test
