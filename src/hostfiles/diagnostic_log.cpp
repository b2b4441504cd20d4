/*
 * Turns a reported failure into one JSON line of a log file and back again. On the way out, write
 * fills in a missing time, appends the line, then sends a one-line text form to the system journal
 * and the Qt logging category. On the way back, read parses the rotated file and the current one
 * line by line and filters by time. toJson and fromJson have to agree on the key names: a key
 * changed in only one of them reads back as empty, and for the time key the whole entry is
 * dropped.
 */
#include "hostfiles/diagnostic_log.h"

#include "platform/error.h"
#include "platform/os/host_directory.h"
#include "platform/os/shared_log_file.h"
#include "platform/os/system_journal.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <cerrno>

namespace redeem::hostfiles {

Q_LOGGING_CATEGORY(diagnostics, "redeem.diagnostics", QtWarningMsg)

namespace {

// The time as the writer's clock showed it, with its offset from UTC, so that
// entries of machines in other zones read unambiguously.
QString isoWithOffset(const QDateTime &time, Qt::DateFormat format)
{
    // A local QDateTime prints no offset, so the time is first converted to a fixed-offset one.
    // With a clock 8 hours ahead of UTC, 09:00:00 is written as 09:00:00+08:00.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(format);
}

QJsonObject databaseJson(const Diagnosis &diagnosis)
{
    QJsonArray codes;
    for (const qint64 code : diagnosis.codes)
        codes.append(code);
    return {{QStringLiteral("message"), diagnosis.text},
            {QStringLiteral("codes"), codes},
            {QStringLiteral("sqlstate"), diagnosis.sqlState},
            {QStringLiteral("sqlcode"), diagnosis.sqlCode}};
}

Diagnosis diagnosisFromJson(const QJsonObject &database)
{
    Diagnosis diagnosis;
    diagnosis.text = database.value(QStringLiteral("message")).toString();
    const QJsonArray codes = database.value(QStringLiteral("codes")).toArray();
    // An element that is not an integer becomes 0 instead of being dropped, so the codes keep
    // their number and positions.
    for (const QJsonValue &code : codes)
        diagnosis.codes.append(code.toInteger());
    diagnosis.sqlState = database.value(QStringLiteral("sqlstate")).toString();
    diagnosis.sqlCode = database.value(QStringLiteral("sqlcode")).toInt();
    return diagnosis;
}

// One line for the system journal and the message handler, which show a
// message per line.
QString oneLine(const QString &text)
{
    // Blank lines vanish: "a", an empty line and "b" become "a | b".
    return text.split(u'\n', Qt::SkipEmptyParts).join(QStringLiteral(" | "));
}

} // namespace

QJsonObject DiagnosticEntry::toJson() const
{
    return {{QStringLiteral("time"), isoWithOffset(time, Qt::ISODateWithMs)},
            {QStringLiteral("user"), user},
            {QStringLiteral("window"), window},
            {QStringLiteral("operation"), operation},
            {QStringLiteral("document"), document},
            {QStringLiteral("told"), told},
            {QStringLiteral("database"), databaseJson(diagnosis)}};
}

std::optional<DiagnosticEntry> DiagnosticEntry::fromJson(const QJsonObject &object)
{
    DiagnosticEntry entry;
    // The time is the one field an entry must have; other missing or mistyped fields read as empty
    // or zero.
    entry.time = QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    if (!entry.time.isValid())
        return std::nullopt;
    entry.user = object.value(QStringLiteral("user")).toString();
    entry.window = object.value(QStringLiteral("window")).toString();
    entry.operation = object.value(QStringLiteral("operation")).toString();
    entry.document = object.value(QStringLiteral("document")).toString();
    entry.told = object.value(QStringLiteral("told")).toString();
    entry.diagnosis = diagnosisFromJson(object.value(QStringLiteral("database")).toObject());
    return entry;
}

QString DiagnosticEntry::toText() const
{
    QStringList heading{isoWithOffset(time, Qt::ISODate)};
    // The pairs refer to the members without copying them, and empty ones are left out below. With
    // only user "A7" and document "12" set, the heading is the time, "user A7" and "document 12",
    // two spaces apart.
    const std::pair<const char *, const QString &> parts[] = {
        {"user", user}, {"window", window}, {"operation", operation}, {"document", document}};
    for (const auto &[label, value] : parts) {
        if (!value.isEmpty())
            heading << QStringLiteral("%1 %2").arg(QLatin1String(label), value);
    }
    QStringList lines{heading.join(QStringLiteral("  "))};
    if (!told.isEmpty())
        lines << QStringLiteral("told: ") + told;
    // An SQLSTATE on its own is enough to have the details printed.
    if (!diagnosis.isEmpty() || !diagnosis.sqlState.isEmpty())
        lines << diagnosis.details().split(u'\n', Qt::SkipEmptyParts);
    return lines.join(u'\n');
}

DiagnosticLog::DiagnosticLog(QString filePath, qint64 maxBytes)
    : filePath_(std::move(filePath)), maxBytes_(maxBytes)
{
}

DiagnosticLog DiagnosticLog::inHostDirectory()
{
    return DiagnosticLog(os::hostDirectory() + QLatin1String(fileName));
}

void DiagnosticLog::write(const DiagnosticEntry &entry) const noexcept
{
    // The function is noexcept, so an exception leaving it would end the program through
    // std::terminate.
    try {
        if (!diagnostics().isWarningEnabled())
            return;
        // An entry without its time could not be read back.
        DiagnosticEntry stamped = entry;
        if (!stamped.time.isValid())
            stamped.time = QDateTime::currentDateTime();
        // Compact JSON escapes line breaks inside strings, so the appended one is the only one in
        // the line and read can split the file on it.
        const QByteArray line = QJsonDocument(stamped.toJson()).toJson(QJsonDocument::Compact) + '\n';
        if (!os::appendLine(filePath_, line, maxBytes_)) {
            // Taken before the message is logged, since logging may itself change errno.
            const QString cause = qt_error_string(errno);
            qCWarning(diagnostics).noquote()
                << QStringLiteral("The diagnostic log %1 cannot be written (%2).").arg(filePath_, cause);
        }
        // Reached even when the append failed, so the entry still goes to the journal and the
        // message handler.
        const QString summary = oneLine(stamped.toText());
        os::sendToSystemJournal(summary);
        qCWarning(diagnostics).noquote() << summary;
    } catch (...) {
        // Out of memory at worst: the failure being recorded is reported
        // to the clerk all the same.
    }
}

QList<DiagnosticEntry> DiagnosticLog::read(const std::optional<QDateTime> &since) const
{
    QList<DiagnosticEntry> entries;
    for (const QString &path : {os::rotatedLogPath(filePath_), filePath_}) {
        QFile file(path);
        // Either file may be absent, for example before the first rotation, and is then skipped;
        // one that exists but cannot be opened raises an Error.
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("%1: the file cannot be read (%2)").arg(path, file.errorString()));
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &line : lines) {
            // The empty piece after the last line break and a damaged line both parse to a
            // document that is no object, and so give no entry.
            const QJsonDocument document = QJsonDocument::fromJson(line);
            const std::optional<DiagnosticEntry> entry =
                document.isObject() ? DiagnosticEntry::fromJson(document.object()) : std::nullopt;
            // The bound is inclusive, and QDateTime compares instants, so entries written with
            // different offsets are compared correctly.
            if (entry && (!since || entry->time >= *since))
                entries.append(*entry);
        }
    }
    return entries;
}

} // namespace redeem::hostfiles
