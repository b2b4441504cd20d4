#include "module_host.h"

#include "platform/error.h"
#include "platform/settings/ini_file.h"
#include "platform/sql/connection.h"
#include "schema/module_database.h"
#include "support/host_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace redeem::test {
namespace {

// Test programs, the module, the hosts and the fixtures share one folder.
QString binaryPath(const char *name)
{
    return QCoreApplication::applicationDirPath() + u'/' + QString::fromLatin1(name);
}

void require(bool done, const QString &what)
{
    if (!done)
        throw Error(QStringLiteral("Cannot lay out the host directory: %1").arg(what));
}

// The probe writes a line break as "\n" and a backslash as "\\".
QString unescaped(const QString &text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            ++i;
            plain += text[i] == u'n' ? QChar(u'\n') : text[i];
        } else {
            plain += text[i];
        }
    }
    return plain;
}

} // namespace

ModuleHost::ModuleHost() : directory_(root_.path() + QStringLiteral("/host/"))
{
    require(root_.isValid(), root_.errorString());
    require(QDir().mkpath(directory_), directory_);
    require(QFile::copy(binaryPath("c_host"), directory_ + QStringLiteral("c_host")),
            QStringLiteral("c_host"));
    for (const char *name : {"libRedeem.so", "redeem-spawn"})
        require(QFile::link(binaryPath(name), directory_ + QString::fromLatin1(name)),
                QString::fromLatin1(name));
    writeWindowFiles(directory_);
    writeConnectionDefinition(directory_, database_.params().database);
    schema::createModuleTables(database_.params(), schema::Contents::WithDemoData);
}

HostRun ModuleHost::run(const HostRunOptions &options) const
{
    const QString logPath = root_.filePath(QStringLiteral("probe.log"));
    QFile::remove(logPath);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "REDEEM_PROBE_LEAVE_OPEN"})
        environment.remove(QString::fromLatin1(name));
    if (options.display)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!options.probeCloses)
        environment.insert(QStringLiteral("REDEEM_PROBE_LEAVE_OPEN"), QStringLiteral("1"));
    environment.insert(QStringLiteral("REDEEM_PROBE_LOG"), logPath);

    HostRun run;
    run.process = runBounded(directory_ + QStringLiteral("c_host"),
                             {directory_ + QStringLiteral("libRedeem.so"), QString::number(options.calls),
                              binaryPath("libwindowprobe.so")},
                             environment);
    const QString returned = QStringLiteral("ShowForm returned ");
    for (const QString &line : run.process.output.split(u'\n'))
        if (line.startsWith(returned))
            run.results << line.mid(returned.size());

    QFile log(logPath);
    if (log.open(QIODevice::ReadOnly)) {
        for (const QString &line : QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            QStringList fields = line.split(u'\t');
            const QString kind = fields.takeFirst();
            for (QString &field : fields)
                field = unescaped(field);
            (kind == QLatin1String("box") ? run.boxes : run.windows) << fields;
        }
    }
    return run;
}

QStringList ModuleHost::registrations() const
{
    const data::RecordTable rows =
        sql::Connection(database_.params())
            .query(QStringLiteral("select FORM_NAME, FORM_CAPTION, MASTER_TABLE from "
                                  "SYS_FORMDATA order by FORM_NAME"));
    QStringList found;
    for (const QList<QVariant> &row : rows.rows)
        found << row[0].toString() + u'|' + row[1].toString() + u'|' + row[2].toString();
    return found;
}

QString ModuleHost::rememberedTick() const
{
    return settings::IniFile(directory_ + QStringLiteral("Bill.ini"))
        .readString(QStringLiteral("FormRedeem"), QStringLiteral("acc_check"), QStringLiteral("<missing>"));
}

} // namespace redeem::test
