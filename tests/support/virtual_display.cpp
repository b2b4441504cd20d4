#include "support/virtual_display.h"

#include "support/bounded_process.h"

#include <QStandardPaths>

namespace redeem::test {

VirtualDisplay::VirtualDisplay()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        why_ = QStringLiteral("Xvfb is not installed (Debian package xvfb)");
        return;
    }
    // -displayfd: Xvfb picks a free display number and writes it on standard
    // output once it accepts connections.
    server_.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp")});
    QByteArray number;
    while (!number.contains('\n') && server_.waitForReadyRead(30000))
        number += server_.readAllStandardOutput();
    if (!number.contains('\n')) {
        why_ = QStringLiteral("Xvfb did not come up: %1")
                   .arg(QString::fromLocal8Bit(server_.readAllStandardError()));
        return;
    }
    name_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
}

VirtualDisplay::~VirtualDisplay()
{
    if (server_.state() == QProcess::NotRunning)
        return;
    server_.terminate();
    finishBounded(server_, 5000);
}

} // namespace redeem::test
