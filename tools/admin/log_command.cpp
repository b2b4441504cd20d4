/*
 * Prints diagnostic log entries as text or as JSON lines. The options are parsed and checked
 * first, so a bad command line throws before the log is read; the entries then arrive as one list
 * and are written in that order. An empty list is reported on err but still returns 0, so the exit
 * code doesn't tell it from a log with entries.
 */
#include "admin/log_command.h"

#include "admin/usage_error.h"
#include "hostfiles/diagnostic_log.h"
#include "platform/os/shared_log_file.h"

#include <QCommandLineParser>
#include <QJsonDocument>

namespace redeem::admin {
namespace {

// An ISO 8601 date (from its midnight) or date and time, in local time
// unless it names its offset.
QDateTime parseTime(const QString &text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        throw UsageError(QStringLiteral("log: --since: \"%1\" is not a date or a date and time "
                                        "(2026-12-18, 2026-12-18T08:00, 2026-12-18T08:00+08:00)")
                             .arg(text));
    return time;
}

} // namespace

int runLog(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    const QCommandLineOption since(QStringLiteral("since"), {}, QStringLiteral("TIME"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption file(QStringLiteral("file"), {}, QStringLiteral("PATH"));
    parser.addOptions({since, json, file});
    // parse() skips the first element as the program name, so one is put in front; without it the
    // first real argument would be lost. Unlike process(), it returns false on an error instead of
    // ending the program.
    if (!parser.parse(QStringList{QStringLiteral("redeem-admin")} + arguments))
        throw UsageError(QStringLiteral("log: %1").arg(parser.errorText()));
    if (!parser.positionalArguments().isEmpty())
        throw UsageError(QStringLiteral("log: name the log file with --file PATH"));
    const std::optional<QDateTime> from =
        parser.isSet(since) ? std::optional(parseTime(parser.value(since))) : std::nullopt;

    const hostfiles::DiagnosticLog log = parser.isSet(file) ? hostfiles::DiagnosticLog(parser.value(file))
                                                            : hostfiles::DiagnosticLog::inHostDirectory();
    const QList<hostfiles::DiagnosticEntry> entries = log.read(from);
    if (entries.isEmpty()) {
        err << "No entries in " << log.filePath() << " or " << os::rotatedLogPath(log.filePath());
        // A fixed offset makes the ISO text carry it, as in 2026-12-18T08:00:00+08:00; a local
        // time would print without one.
        if (from)
            err << " since " << from->toOffsetFromUtc(from->offsetFromUtc()).toString(Qt::ISODate);
        err << ".\n";
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (parser.isSet(json)) {
            out << QString::fromUtf8(QJsonDocument(entries[i].toJson()).toJson(QJsonDocument::Compact))
                << '\n';
        } else {
            // Text entries are parted by a blank line. JSON output has none, so that every line is
            // an object.
            if (i > 0)
                out << '\n';
            out << entries[i].toText() << '\n';
        }
    }
    return 0;
}

} // namespace redeem::admin
