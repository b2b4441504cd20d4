/*
 * Turns the arguments of redeem-admin into one command run and an exit code. runAdminCommand looks
 * the first argument up in the commands table and hands the rest to that entry's function. The
 * functions defined here parse their own options, then leave the work on files and databases to
 * the functions they call. Problems are thrown as UsageError or Error and caught in one place,
 * which writes the message to err and picks exit code 2 or 1. Two small adapters, finished and
 * answering, fit functions of differing shapes to the table's single signature.
 */
#include "admin/admin_commands.h"

#include "admin/database_commands.h"
#include "admin/kestrel_file.h"
#include "admin/log_command.h"
#include "admin/power_file.h"
#include "admin/record_table_printer.h"
#include "admin/usage_error.h"
#include "hostfiles/connection_definitions.h"
#include "platform/data/saved_record_set_file.h"
#include "platform/error.h"
#include "platform/sql/database_files.h"
#include "platform/sql/embedded_engine.h"
#include "schema/module_database.h"

#include <QCommandLineParser>

namespace redeem::admin {
namespace {

// The text is written by hand and not derived from the commands table or the parsers, so a new
// command or option has to be added here as well.
QString usage()
{
    // The one place marker, %1, receives the field names from rightFields(), the same list
    // runPower checks against. Another percent sign followed by a digit in this text would be
    // taken as a marker too.
    return QStringLiteral("usage: redeem-admin COMMAND [FILE|DATABASE] [OPTIONS]\n"
                          "Writes and reads the saved record-set files of a host directory, creates\n"
                          "the module's database, checks and upgrades the suite's database for it,\n"
                          "and prints the diagnostic log.\n"
                          "\n"
                          "  power FILE --form NAME [--all-rights N] [--right FIELD=N ...]\n"
                          "      Creates or updates the permission table (Power.dat): the row of the\n"
                          "      window NAME, matched exactly. --all-rights sets every right to N, then\n"
                          "      each --right sets one; only the value 1 grants a right. Rights not given\n"
                          "      keep their values; a new row starts with 0.\n"
                          "      Right fields: %1\n"
                          "  kestrel FILE [--dep-no TEXT] [--acc-link TEXT]\n"
                          "      Creates or updates the sign-in record (Kestrel.dat): the department and\n"
                          "      the accounting-link flag (\"Y\" allows the link).\n"
                          "  create-database DATABASE [--user NAME] [--demo-data]\n"
                          "      Creates a new database with the module's tables (and the demo's\n"
                          "      sample data): a file path for the embedded engine, or host:path or\n"
                          "      host/port:path for a server. The password, where one is needed, is\n"
                          "      taken from the environment variable REDEEM_DB_PASSWORD.\n"
                          "  check-database DATABASE [--user NAME] [--json] [--host-directory DIR]\n"
                          "                 [--cheque-number-column NAME]\n"
                          "      Lists every way DATABASE falls short of what the module needs: tables\n"
                          "      and columns missing, of another kind or narrower, the module's index and\n"
                          "      unique key missing, a date with several counter rows, a date whose\n"
                          "      counter is behind the highest number stored for it. Exits 0 when the\n"
                          "      database serves the module, 1 when something was found. --json prints\n"
                          "      the same as one JSON object for scripts. It checks too that CHKPAY has\n"
                          "      the column holding the number printed on each cheque, which the host\n"
                          "      directory's Statement.ini names ([Cheques] NumberColumn; ID when not\n"
                          "      named): the directory where redeem-admin is installed, or DIR.\n"
                          "      --cheque-number-column names the column instead.\n"
                          "  upgrade-database DATABASE [--user NAME] [--dry-run]\n"
                          "      Adds what the module owns in DATABASE, in one transaction: the index\n"
                          "      IX_REDEEM_SUB_CHK and the unique index UQ_TEMP_REDEEMID_DATE, after\n"
                          "      merging each date's counter rows into one holding the highest number\n"
                          "      (only rows that agree in every column but LAST_ID) and raising each\n"
                          "      counter that is behind past the date's stored numbers. Prints every\n"
                          "      statement it runs and every row it deletes; --dry-run prints them and\n"
                          "      changes nothing. Refuses, changing nothing, when the suite's own tables\n"
                          "      fall short (the module never alters them) or a date's counter rows\n"
                          "      differ in another column (it lists them). Creating an index needs its\n"
                          "      table not to be in use: run it while no clerk is working.\n"
                          "      check-database and upgrade-database take the password, where one is\n"
                          "      needed, from the environment variable REDEEM_DB_PASSWORD.\n"
                          "  isql-env DATABASE\n"
                          "      Prints, as shell lines, the environment in which isql-fb (or another\n"
                          "      Firebird program) opens the embedded DATABASE together with the module's\n"
                          "      programs: eval \"$(redeem-admin isql-env DATABASE)\"\n"
                          "  print FILE\n"
                          "      Prints a saved record set as an aligned table.\n"
                          "  log [--since TIME] [--json] [--file PATH]\n"
                          "      Prints the entries of the diagnostic log, oldest first: every failure\n"
                          "      the window reported, with what the clerk was told and what the database\n"
                          "      said. The log is Redeem.log (and the older Redeem.log.1) in the host\n"
                          "      directory, where redeem-admin itself is installed; --file names another.\n"
                          "      --since prints the entries from TIME on: a date or a date and time\n"
                          "      (2026-12-18, 2026-12-18T08:00, 2026-12-18T08:00+08:00), local time\n"
                          "      unless an offset is given. --json prints one JSON object a line.\n"
                          "  help\n"
                          "      Prints this text.\n"
                          "\n"
                          "Exit codes: 0 done, 1 failed, 2 wrong command line.\n")
        .arg(rightFields().join(u' '));
}

// Parses the arguments after the command name; every command takes one FILE.
QString parseCommand(QCommandLineParser &parser, const QString &command, const QStringList &arguments)
{
    // The parser skips the first element as the program's name, so one is put in front; without it
    // the first real argument would be lost. parse() reports a mistake by returning false, where
    // process() would end the program before runAdminCommand could choose the exit code.
    if (!parser.parse(QStringList{QStringLiteral("redeem-admin")} + arguments))
        throw UsageError(QStringLiteral("%1: %2").arg(command, parser.errorText()));
    // None and several are refused alike. An option's value is not counted: "Power.dat --form
    // FormRedeem" has one positional argument, as long as the option was added to the parser
    // beforehand.
    if (parser.positionalArguments().size() != 1)
        throw UsageError(QStringLiteral("%1: give exactly one FILE").arg(command));
    return parser.positionalArguments().constFirst();
}

// Reads a decimal number for `option`, which serves only to name the culprit in the message.
// Negative numbers pass; empty text, "0x1" and values beyond 64 bits are refused.
qint64 wholeNumber(const QString &text, const QString &option)
{
    // toLongLong returns 0 on failure, so only this flag tells "abc" from a genuine "0".
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("%1: \"%2\" is not a whole number").arg(option, text));
    return number;
}

// Collects the wanted rights as an ordered list of field and value pairs and passes it to
// setWindowRights in a single call, after the whole command line has been checked. A mistake in
// the last --right therefore leaves the file untouched.
void runPower(const QStringList &arguments, QTextStream &)
{
    QCommandLineParser parser;
    const QCommandLineOption form(QStringLiteral("form"), {}, QStringLiteral("NAME"));
    const QCommandLineOption allRights(QStringLiteral("all-rights"), {}, QStringLiteral("N"));
    const QCommandLineOption right(QStringLiteral("right"), {}, QStringLiteral("FIELD=N"));
    parser.addOptions({form, allRights, right});
    const QString file = parseCommand(parser, QStringLiteral("power"), arguments);
    // value() is empty both when --form is missing and when it is given as an empty text, so one
    // test covers both.
    if (parser.value(form).isEmpty())
        throw UsageError(QStringLiteral("power: --form NAME is required"));

    // Order matters: the pairs from --all-rights come first and those from --right follow, so that
    // a single right can override the general value. With "--all-rights 1 --right S_EDIT=0" the
    // list holds every field with 1, then S_EDIT again with 0. The list stays empty when neither
    // option is given.
    QList<std::pair<QString, qint64>> rights;
    if (parser.isSet(allRights)) {
        const qint64 value = wholeNumber(parser.value(allRights), QStringLiteral("--all-rights"));
        for (const QString &field : rightFields())
            rights.append({field, value});
    }
    // values() gives the repeated --right options in the order they were typed, so a field named
    // twice is appended twice, the later value last.
    for (const QString &assignment : parser.values(right)) {
        // Splits at the first equals sign: for "S_EDIT=1" it is at 6, left(6) is "S_EDIT" and
        // mid(7) is "1". A second sign stays in the value, which wholeNumber then refuses.
        const qsizetype equals = assignment.indexOf(u'=');
        const QString field = assignment.left(equals);
        // Without an equals sign the index is -1 and left(-1) returns the whole text, which could
        // be a valid field name; the first test is what rejects a bare "S_EDIT".
        if (equals < 0 || !rightFields().contains(field))
            throw UsageError(QStringLiteral("--right: \"%1\" is not FIELD=N with one of the right fields %2")
                                 .arg(assignment, rightFields().join(u' ')));
        rights.append({field, wholeNumber(assignment.mid(equals + 1), QStringLiteral("--right"))});
    }
    setWindowRights(file, parser.value(form), rights);
}

void runKestrel(const QStringList &arguments, QTextStream &)
{
    QCommandLineParser parser;
    const QCommandLineOption depNo(QStringLiteral("dep-no"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption accLink(QStringLiteral("acc-link"), {}, QStringLiteral("TEXT"));
    parser.addOptions({depNo, accLink});
    const QString file = parseCommand(parser, QStringLiteral("kestrel"), arguments);
    SignInValues values;
    // isSet separates an option left out from one given as an empty text: the first leaves the
    // member as SignInValues starts it, the second assigns the empty text.
    if (parser.isSet(depNo))
        values.depNo = parser.value(depNo);
    if (parser.isSet(accLink))
        values.accLink = parser.value(accLink);
    setSignInValues(file, values);
}

void runPrint(const QStringList &arguments, QTextStream &out)
{
    QCommandLineParser parser;
    const QString file = parseCommand(parser, QStringLiteral("print"), arguments);
    // The file is read and formatted before anything goes to `out`, so a file that cannot be read
    // leaves no partial table.
    out << formatRecordTable(data::readSavedRecordSet(file));
}

// Prints its "created" line only after createModuleDatabase has returned; an exception from there
// skips it and reaches runAdminCommand.
void runCreateDatabase(const QStringList &arguments, QTextStream &out)
{
    QCommandLineParser parser;
    const QCommandLineOption user(QStringLiteral("user"), {}, QStringLiteral("NAME"),
                                  QStringLiteral("SYSDBA"));
    const QCommandLineOption demoData(QStringLiteral("demo-data"));
    parser.addOptions({user, demoData});
    sql::ConnectionParams params;
    params.database = parseCommand(parser, QStringLiteral("create-database"), arguments);
    params.user = parser.value(user);
    // There is no password option: the value comes from the environment alone, and is empty when
    // the variable is not set.
    params.password = qEnvironmentVariable(hostfiles::ConnectionDefinitions::passwordVariable);
    schema::createModuleDatabase(params, parser.isSet(demoData) ? schema::Contents::WithDemoData
                                                                : schema::Contents::TablesOnly);
    out << "created " << params.database << '\n';
}

// A value the shell reads back exactly: in single quotes, with each quote
// written as '\''.
QString shellQuoted(const QString &value)
{
    // Inside single quotes the shell gives no character a special meaning except the closing
    // quote. For it's the result is 'it'\''s': the quoting closes, an escaped quote follows, and
    // the quoting opens again. An empty value becomes ''.
    QString quoted = value;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

// The output is meant for the shell's eval, so nothing but export lines may go to `out`. Errors
// are thrown and end up on `err`, where eval does not see them.
void runIsqlEnv(const QStringList &arguments, QTextStream &out)
{
    QCommandLineParser parser;
    const QString database = parseCommand(parser, QStringLiteral("isql-env"), arguments);
    // The command line is well formed here, so this is an Error and not a UsageError: exit code 1,
    // without the usage text.
    if (sql::isServerAddress(database))
        throw Error(
            QStringLiteral("%1 is on a server: programs reach it without this environment.").arg(database));
    const sql::EmbeddedEngineEnvironment environment = sql::embeddedEngineEnvironment(database);
    out << "export FIREBIRD=" << shellQuoted(environment.root) << '\n'
        << "export FIREBIRD_LOCK=" << shellQuoted(environment.lockDirectory) << '\n';
}

// A command that either finishes (0) or throws.
template <void (*run)(const QStringList &, QTextStream &)>
int finished(const QStringList &arguments, QTextStream &out, QTextStream &)
{
    // The function is a template argument, so each instantiation is an ordinary function whose
    // address fits Command::run and can stand in a constexpr table.
    run(arguments, out);
    return 0;
}

// A command with an exit code of its own that says nothing besides its output.
template <int (*run)(const QStringList &, QTextStream &)>
int answering(const QStringList &arguments, QTextStream &out, QTextStream &)
{
    // Passes the code through unchanged, such as the 1 of check-database when it has findings. The
    // error stream is not handed on; a failure has to be thrown.
    return run(arguments, out);
}

// One entry of the command table. `name` is what the user types, and `run` receives the arguments
// without it.
struct Command {
    const char *name;
    // Returns the exit code: check-database ends with 1 when it finds something.
    int (*run)(const QStringList &arguments, QTextStream &out, QTextStream &err);
};

// An entry here makes a command reachable; its text in usage() is separate. runLog already has the
// full signature, error stream included, and needs no adapter.
constexpr Command commands[] = {
    {"power", finished<runPower>},
    {"kestrel", finished<runKestrel>},
    {"create-database", finished<runCreateDatabase>},
    {"check-database", answering<runCheckDatabase>},
    {"upgrade-database", answering<runUpgradeDatabase>},
    {"isql-env", finished<runIsqlEnv>},
    {"print", finished<runPrint>},
    {"log", runLog},
};

} // namespace

int runAdminCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    try {
        // Has to come before constFirst(), which must not be called on an empty list.
        if (arguments.isEmpty())
            throw UsageError(QStringLiteral("no command given"));
        const QString &name = arguments.constFirst();
        // Help is recognised only as the first argument and goes to `out` with code 0. In "power
        // --help" the option reaches the command's own parser, which does not know it, and the
        // result is a usage error.
        if (name == u"help" || name == u"--help" || name == u"-h") {
            out << usage();
            return 0;
        }
        for (const Command &command : commands) {
            // Names must match exactly, case included. The command runs inside this try block, so
            // whatever UsageError or Error it throws is turned into an exit code below.
            if (name == QLatin1String(command.name))
                return command.run(arguments.mid(1), out, err);
        }
        throw UsageError(QStringLiteral("unknown command \"%1\"").arg(name));
    } catch (const UsageError &e) {
        // A wrong command line gets the message and the full usage text, both on `err`, so that
        // `out` carries only results. A failed command gets the message alone.
        err << "redeem-admin: " << e.message() << "\n\n" << usage();
        return 2;
    } catch (const Error &e) {
        err << "redeem-admin: " << e.message() << '\n';
        return 1;
    }
}

} // namespace redeem::admin
