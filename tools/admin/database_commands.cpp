#include "admin/database_commands.h"

#include "admin/counter_merge.h"
#include "admin/upgrade_step.h"
#include "admin/usage_error.h"
#include "cashing/database_check.h"
#include "cashing/database_needs.h"
#include "cashing/cheque_number_column.h"
#include "hostfiles/connection_definitions.h"
#include "platform/os/host_directory.h"
#include "platform/sql/connection.h"
#include "platform/sql/sql_error.h"
#include "platform/sql/transaction.h"
#include "statements/csv_profile.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <ibase.h>

namespace redeem::admin {
namespace {

using cashing::DatabaseFinding;
using cashing::OwnedIndex;

// How long the upgrade waits for a clerk's transaction on the tables it
// changes: long enough for a save in progress to end, short enough that an
// administrator is told the tables are in use rather than left waiting.
constexpr int upgradeLockTimeoutSeconds = 3;

// The connection to the DATABASE argument, and the options both commands
// share. The password comes from the environment, as for create-database.
struct DatabaseCommandLine {
    sql::ConnectionParams params;
    bool json = false;
    bool dryRun = false;
    // check-database: the site's column of CHKPAY holding the printed cheque number.
    QString chequeNumberColumn;
};

// The column the windows of the host directory read printed cheque numbers
// from: its Statement.ini names it, ID when it does not.
QString siteChequeNumberColumn(QString hostDirectory)
{
    if (!hostDirectory.endsWith(u'/'))
        hostDirectory += u'/';
    return statements::CsvProfileFile(hostDirectory).chequeNumberColumn();
}

DatabaseCommandLine parseDatabaseCommand(const QString &command, const QStringList &arguments,
                                         const QString &flag)
{
    QCommandLineParser parser;
    const QCommandLineOption user(QStringLiteral("user"), {}, QStringLiteral("NAME"),
                                  QStringLiteral("SYSDBA"));
    const QCommandLineOption option(flag);
    parser.addOptions({user, option});
    const QCommandLineOption numberColumn(QStringLiteral("cheque-number-column"), {}, QStringLiteral("NAME"));
    const QCommandLineOption hostDirectory(QStringLiteral("host-directory"), {}, QStringLiteral("DIR"),
                                           os::hostDirectory());
    if (command == u"check-database")
        parser.addOptions({numberColumn, hostDirectory});
    if (!parser.parse(QStringList{QStringLiteral("redeem-admin")} + arguments))
        throw UsageError(QStringLiteral("%1: %2").arg(command, parser.errorText()));
    if (parser.positionalArguments().size() != 1)
        throw UsageError(QStringLiteral("%1: give exactly one DATABASE").arg(command));
    if (parser.value(user).isEmpty())
        throw UsageError(QStringLiteral("%1: --user needs a NAME").arg(command));
    DatabaseCommandLine line;
    line.params.database = parser.positionalArguments().constFirst();
    line.params.user = parser.value(user);
    line.params.password = qEnvironmentVariable(hostfiles::ConnectionDefinitions::passwordVariable);
    line.json = flag == u"json" && parser.isSet(option);
    line.dryRun = flag == u"dry-run" && parser.isSet(option);
    if (command == u"check-database")
        line.chequeNumberColumn = parser.isSet(numberColumn)
                                      ? parser.value(numberColumn).toUpper()
                                      : siteChequeNumberColumn(parser.value(hostDirectory));
    return line;
}

QString findingCount(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 finding") : QStringLiteral("%1 findings").arg(count);
}

QJsonObject findingsJson(const QString &database, const QList<DatabaseFinding> &findings)
{
    QJsonArray list;
    for (const DatabaseFinding &finding : findings)
        list.append(QJsonObject{{QStringLiteral("kind"), finding.kindName()},
                                {QStringLiteral("table"), finding.table},
                                {QStringLiteral("column"), finding.column},
                                {QStringLiteral("found"), finding.found},
                                {QStringLiteral("needed"), finding.needed},
                                {QStringLiteral("mended_by_upgrade"), finding.upgradeMends()},
                                {QStringLiteral("text"), finding.text}});
    return {{QStringLiteral("database"), database},
            {QStringLiteral("serves"), findings.isEmpty()},
            {QStringLiteral("findings"), list}};
}

// Raises the counter of a date to follow the highest number stored for it.
// A clerk who took a number since the check has moved it on already: a
// counter is never set back.
UpgradeStep raiseStep(const cashing::CounterBehind &counter)
{
    return {
        QStringLiteral("UPDATE TEMP_REDEEMID SET LAST_ID = :LAST_ID WHERE BILL_DATE = :BILL_DATE AND "
                       "(LAST_ID < :LAST_ID OR LAST_ID IS NULL)"),
        {{"LAST_ID", counter.highestStored + 1}, {"BILL_DATE", counter.date}},
        QStringLiteral("raises the counter of %1 from LAST_ID %2: REDEEM_MASTER holds numbers of that date "
                       "up to the sequence %3")
            .arg(counter.date, sqlLiteral(counter.lastId))
            .arg(counter.highestStored)};
}

UpgradeStep createIndex(const OwnedIndex &index)
{
    return {
        QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
            .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), index.name, index.table, index.column),
        {},
        {}};
}

// The statements that mend what the check found: the counter rows first, so
// that the unique key can be built over one row per date, and each date's
// counter raised once it is one row.
QList<UpgradeStep> upgradeSteps(sql::Transaction &transaction, const QList<DatabaseFinding> &findings,
                                const QString &database)
{
    const auto found = [&](DatabaseFinding::Kind kind) {
        return std::any_of(findings.cbegin(), findings.cend(),
                           [&](const DatabaseFinding &finding) { return finding.kind == kind; });
    };
    QList<UpgradeStep> steps;
    // Without the unique key new duplicates may have come since the check.
    if (found(DatabaseFinding::Kind::MissingUniqueKey) || found(DatabaseFinding::Kind::SeveralCounterRows))
        steps += counterMergeSteps(transaction, database);
    if (found(DatabaseFinding::Kind::CounterBehind))
        for (const cashing::CounterBehind &counter : cashing::countersBehind(transaction))
            steps.append(raiseStep(counter));
    if (found(DatabaseFinding::Kind::MissingIndex))
        steps.append(createIndex(cashing::chequeIndex()));
    if (found(DatabaseFinding::Kind::MissingUniqueKey))
        steps.append(createIndex(cashing::counterKey()));
    return steps;
}

QString refusal(const QString &database, const QList<DatabaseFinding> &unmended)
{
    QStringList lines{QStringLiteral("%1 falls short of the module's needs in ways %2 does not mend:")
                          .arg(database, QString::fromLatin1(cashing::upgradeCommand))};
    for (const DatabaseFinding &finding : unmended)
        lines << QStringLiteral("  ") + finding.text;
    lines << QStringLiteral("These are the suite's own tables, which the module never alters: have them "
                            "changed with the suite's own tools, then run %1 again. Nothing was changed.")
                 .arg(QString::fromLatin1(cashing::checkCommand));
    return lines.join(u'\n');
}

// Firebird builds an index only while no other attachment works in its
// table: a clerk's open save, or a window that holds the table, stops it.
bool tableInUse(const sql::SqlError &error)
{
    return error.hasCode(isc_obj_in_use) || error.isLockConflict();
}

} // namespace

int runCheckDatabase(const QStringList &arguments, QTextStream &out)
{
    const DatabaseCommandLine line =
        parseDatabaseCommand(QStringLiteral("check-database"), arguments, QStringLiteral("json"));
    sql::Connection connection(line.params);
    QList<DatabaseFinding> findings = cashing::checkDatabase(connection);
    if (const auto missing = cashing::missingChequeNumberColumn(connection, line.chequeNumberColumn))
        findings.append(*missing);
    if (line.json) {
        out << QJsonDocument(findingsJson(line.params.database, findings)).toJson(QJsonDocument::Compact)
            << '\n';
        return findings.isEmpty() ? 0 : 1;
    }
    for (const DatabaseFinding &finding : findings)
        out << finding.text << '\n';
    if (findings.isEmpty()) {
        out << line.params.database << " serves the module: every table and column it needs is there, "
            << "with its index, its unique key, one counter row per date and every counter ahead of its "
               "date's stored numbers.\n";
        return 0;
    }
    const auto mended = std::count_if(findings.cbegin(), findings.cend(),
                                      [](const DatabaseFinding &finding) { return finding.upgradeMends(); });
    out << findingCount(findings.size()) << ": " << line.params.database
        << " does not serve the module as it is";
    if (mended == findings.size())
        out << "; " << cashing::upgradeCommand << " mends every one.\n";
    else if (mended > 0)
        out << "; " << cashing::upgradeCommand << " mends " << mended
            << " of them, the others are in the suite's own tables.\n";
    else
        out << "; all are in the suite's own tables, which the module never alters.\n";
    return 1;
}

int runUpgradeDatabase(const QStringList &arguments, QTextStream &out)
{
    DatabaseCommandLine line =
        parseDatabaseCommand(QStringLiteral("upgrade-database"), arguments, QStringLiteral("dry-run"));
    line.params.lockTimeoutSeconds = upgradeLockTimeoutSeconds;
    const QString &database = line.params.database;
    sql::Connection connection(line.params);
    const QList<DatabaseFinding> findings = cashing::checkDatabase(connection);

    QList<DatabaseFinding> unmended;
    std::copy_if(findings.cbegin(), findings.cend(), std::back_inserter(unmended),
                 [](const DatabaseFinding &finding) { return !finding.upgradeMends(); });
    if (!unmended.isEmpty())
        throw Error(refusal(database, unmended));

    // The counter rows are merged, the counters raised and both indexes made
    // in one transaction: an upgrade that fails anywhere leaves the database
    // as it was.
    sql::Transaction transaction(connection);
    const QList<UpgradeStep> steps = upgradeSteps(transaction, findings, database);
    if (steps.isEmpty()) {
        out << "nothing to do: " << database << " already has the index " << cashing::chequeIndex().name
            << ", the unique key " << cashing::counterKey().name
            << ", one counter row per date and every counter ahead of its date's stored numbers.\n";
        return 0;
    }
    for (const UpgradeStep &step : steps)
        out << printed(step) << '\n';
    if (line.dryRun) {
        out << "dry run: nothing was changed in " << database << ".\n";
        return 0;
    }
    try {
        for (const UpgradeStep &step : steps)
            transaction.execute(step.sql, step.params);
        // Firebird builds the indexes while it commits.
        transaction.commit();
    } catch (const sql::SqlError &error) {
        if (tableInUse(error))
            throw Error(
                QStringLiteral("%1: another program works in the tables being indexed (a clerk's "
                               "window, isql-fb): an index is built only while no one uses its "
                               "table. Run %2 again when no clerk is working. Nothing was changed.\n%3")
                    .arg(database, QString::fromLatin1(cashing::upgradeCommand), error.message()));
        throw Error(QStringLiteral("%1: the upgrade failed and was rolled back; nothing was changed.\n%2")
                        .arg(database, error.message()));
    }
    out << "upgraded " << database << ": "
        << (steps.size() == 1 ? QStringLiteral("1 statement")
                              : QStringLiteral("%1 statements").arg(steps.size()))
        << " committed as one transaction.\n";
    return 0;
}

} // namespace redeem::admin
