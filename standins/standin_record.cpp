#include "standin_record.h"

#include "platform/os/host_directory.h"

#include <QFile>
#include <QJsonDocument>

namespace redeem::standins {

QString hostDirectory()
{
    QString named = qEnvironmentVariable("REDEEM_STANDIN_HOST_DIRECTORY");
    if (named.isEmpty())
        return os::hostDirectory();
    return named.endsWith(u'/') ? named : named + u'/';
}

void recordReceipt(const QString &program, QJsonObject received)
{
    received.insert(QStringLiteral("program"), program);
    const QString named = qEnvironmentVariable("REDEEM_STANDIN_LOG");
    QFile log(named.isEmpty() ? hostDirectory() + QStringLiteral("standins.log") : named);
    // One write of a whole line, so that records of programs running at once
    // do not mix.
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(QJsonDocument(received).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace redeem::standins
