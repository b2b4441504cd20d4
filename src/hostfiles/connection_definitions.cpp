#include "hostfiles/connection_definitions.h"

#include "hostfiles/host_file.h"
#include "platform/error.h"
#include "platform/settings/ini_document.h"
#include "platform/settings/profile_integer.h"
#include "platform/sql/database_files.h"

#include <QFile>

#include <optional>
#include <sys/stat.h>
#include <utility>

namespace redeem::hostfiles {

ConnectionDefinitions::ConnectionDefinitions(QString filePath) : filePath_(std::move(filePath)) {}

ConnectionDefinitions ConnectionDefinitions::inHostDirectory()
{
    return ConnectionDefinitions(hostFilePath(QString::fromLatin1(fileName)));
}

sql::ConnectionParams ConnectionDefinitions::lookup(const QString &name) const
{
    const auto failure = [&](const QString &what) {
        return Error(QStringLiteral("The connection definition \"%1\" in %2: %3").arg(name, filePath_, what));
    };
    QFile file(filePath_);
    if (!file.exists())
        throw failure(QStringLiteral("the file does not exist"));
    if (!file.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    // The permissions are those of the file actually read, not of whatever
    // the name points to a moment later.
    struct stat status {};
    if (fstat(file.handle(), &status) != 0)
        throw failure(QStringLiteral("the file's permissions cannot be read"));
    const bool privateToOwner = (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    const settings::IniDocument definitions(file.readAll());

    if (!definitions.hasSection(name))
        throw failure(QStringLiteral("there is no such definition"));
    const auto key = [&](const char *key) { return definitions.value(name, QString::fromLatin1(key)); };

    sql::ConnectionParams params;
    params.database = key("Database").value_or(QString());
    if (params.database.isEmpty())
        throw failure(QStringLiteral("the key Database is missing"));
    params.user = key("User_Name").value_or(QString());
    params.role = key("Role").value_or(QString());
    params.charset = key("ServerCharSet").value_or(QString());
    if (params.charset.isEmpty())
        params.charset = QStringLiteral("BIG_5");
    // A save that waits on a row another connection holds is told to the
    // clerk after a while, instead of freezing the window for ever.
    // 0 refuses a held row at once. A wait without end would freeze the
    // window for as long as another program keeps its transaction open.
    const auto seconds = [&](const char *name, int given) {
        const std::optional<QString> text = key(name);
        if (!text || text->isEmpty())
            return given;
        const std::optional<int> read = settings::parseProfileInteger(*text);
        if (!read || *read < 0)
            throw failure(QStringLiteral("%1 is not a whole number of seconds, 0 or more")
                              .arg(QString::fromLatin1(name)));
        return *read;
    };
    params.lockTimeoutSeconds = seconds("LockTimeout", defaultLockTimeoutSeconds);
    params.connectTimeoutSeconds = seconds("ConnectTimeout", defaultConnectTimeoutSeconds);
    params.answerTimeoutSeconds = seconds("AnswerTimeout", defaultAnswerTimeoutSeconds);
    // A server is asked to compress the wire unless the definition says
    // otherwise: a branch office's link carries the rows several times
    // faster so, and the server's cost is small.
    params.wireCompression = sql::isServerAddress(params.database);
    if (const std::optional<QString> text = key("WireCompression"); text && !text->trimmed().isEmpty()) {
        const QString value = text->trimmed();
        const std::optional<int> number = settings::parseProfileInteger(value);
        if (number)
            params.wireCompression = *number != 0;
        else if (value.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            params.wireCompression = true;
        else if (value.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            params.wireCompression = false;
        else
            throw failure(QStringLiteral("WireCompression is neither true nor false"));
    }

    const QString fromEnvironment = qEnvironmentVariable(passwordVariable);
    if (!fromEnvironment.isEmpty()) {
        params.password = fromEnvironment;
    } else if (const std::optional<QString> stored = key("Password")) {
        if (!privateToOwner)
            throw failure(QStringLiteral("the file holds a password but others may read it; "
                                         "make it private to its owner with: chmod 600 %1")
                              .arg(filePath_));
        params.password = *stored;
    }
    return params;
}

} // namespace redeem::hostfiles
