// The speed and memory goals of the cashing module, each measured against
// its floors in the same run: Firebird's own interface doing the same
// database work with nothing of ours around it, once in the engine set-up
// the module gives every program (SuperClassic, so that several programs
// share a database) and once in Firebird's default set-up (Super), in a
// process of its own. Runs at 100,000 and at 1,000,000 stored documents and
// prints one table for each, then how each task grew between them.
//
//   redeem_bench                 makes the data and runs every benchmark
//   redeem_bench --memory DB     (internal) opens the window's record sets
//                                on DB and prints the peak resident bytes
//   redeem_bench --clerk DB N    (internal) one clerk of the race
//   redeem_bench --default-setup-floor DB PLAN
//                                (internal) the floors in Firebird's
//                                default set-up
//   redeem_bench --make DB [large]
//                                makes the 100,000 documents (1,000,000
//                                with "large", 3 with "three") in the new database DB, for
//                                a profiler to run --memory or --documents
//                                on (perf, callgrind, heaptrack)
//   redeem_bench --documents DB  runs the document benchmarks alone on DB
//                                made by --make
//   redeem_bench --statements [MB]
//                                runs the bank statement benchmarks alone,
//                                on files of MB megabytes
//   redeem_bench --statement-memory FILE FORMAT
//                                (internal) reads the statement FILE and
//                                prints its resident peak before and after
//   redeem_bench --history DB SMALL
//                                the first document's rows alone, on DB and
//                                on SMALL made by --make SMALL three
//   redeem_bench --remote     runs the tasks through the relay alone
//   redeem_bench --remote-saves N...
//                                saves of N ticked lines each through a
//                                relay in front of the server, printing the
//                                requests and seconds of each
//
// The race, and the tasks far from the server (through a relay that delays
// each way and counts the client's requests), run against the Firebird
// server named by REDEEM_TEST_SERVER_* (scripts/bench.sh starts one);
// without it those rows are skipped.

#include "bench_data.h"
#include "bench_table.h"
#include "clerk_race.h"
#include "default_setup_floor.h"
#include "document_tasks.h"
#include "floor_tasks.h"
#include "history_tasks.h"
#include "measure.h"
#include "remote_tasks.h"
#include "statement_benchmark.h"
#include "statement_memory.h"

#include "platform/sql/connection.h"
#include "platform/sql/database_files.h"
#include "platform/text/big5.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace redeem;
using namespace redeem::bench;

namespace {

constexpr int tickRuns = 21;
constexpr int clerks = 4;
constexpr int documentsPerClerk = 250;
// A month of a busy account's statement, as a bank writes it, in each
// format the window reads.
constexpr int statementMegabytes = 12;

// What a clerk waits for: opening the window and going to the last document
// as near the default set-up as sharing allows, selecting within twice.
const RatioGoals opening{1.1, 1.2};
const RatioGoals selecting{1.1, 2.0};
const RatioGoals saving{1.1, 1.2};
constexpr double memoryGoal = 1.5;
// Growth between the two sizes, against the more there is to work on or
// the floor's growth: a little above for what a sort adds, far below what
// anything worse than linear would give.
constexpr double growthGoal = 1.3;

struct Scale {
    QString name;
    BenchData data;
    // Opening, which takes seconds.
    int runs = 5;
    // Tasks of milliseconds meet the machine's hiccups more often: with 21
    // and 15 runs, one ratio moved 13% from one run of the bench to the next.
    int shortRuns = 41;
};

const Scale scales[] = {
    {QStringLiteral("100,000"), {100000, 2, 2000, 5000}, 5, 41},
    {QStringLiteral("1,000,000"), {1000000, 2, 20000, 20000}, 3, 25},
};

void progress(const QString &text)
{
    std::fprintf(stderr, "bench: %s\n", qPrintable(text));
}

std::optional<sql::ConnectionParams> raceServer(const QString &fileName)
{
    const QString host = qEnvironmentVariable("REDEEM_TEST_SERVER_HOST");
    const int port = qEnvironmentVariableIntValue("REDEEM_TEST_SERVER_PORT");
    const QString directory = qEnvironmentVariable("REDEEM_TEST_SERVER_DIR");
    sql::ConnectionParams params;
    params.user = QStringLiteral("SYSDBA");
    params.password = qEnvironmentVariable("REDEEM_TEST_SERVER_PASSWORD");
    if (host.isEmpty() || port <= 0 || directory.isEmpty() || params.password.isEmpty())
        return std::nullopt;
    params.database = QStringLiteral("%1/%2:%3/%4").arg(host).arg(port).arg(directory, fileName);
    return params;
}

// What the floors need to know of the data: the first and last numbers, and
// the lines a save of every candidate writes, as the save writes them.
FloorPlan floorPlan(const sql::ConnectionParams &params, const BenchData &data)
{
    sql::Connection connection(params);
    FloorPlan plan;
    const QList<QVariant> ends =
        connection.query(QStringLiteral("select min(MASTERBILLID), max(MASTERBILLID), count(*) from REDEEM_MASTER"))
            .rows.value(0);
    plan.firstDocument = ends.value(0).toString().toLatin1();
    plan.lastDocument = ends.value(1).toString().toLatin1();
    plan.documents = ends.value(2).toLongLong();
    plan.lastDocumentLines = data.lastDocumentLines;
    plan.candidates = data.openNotes;
    const data::RecordTable notes = connection.query(
        QStringLiteral("select ID, PROVIDER_ID, PROVIDER_NAME, EXPDATE, ADVDATE, AMOUNT, RATE, CURRAMT "
                       "from CHKPAY where ACNT_ID = :account and ADVDATE <= :date and CHK_TYPE = '0' order by ID"),
        {{"account", benchAccount}, {"date", cashingDate}});
    for (const QList<QVariant> &note : notes.rows) {
        QList<QVariant> line;
        for (int field : {0, 1, 2, 3, 4})
            line << big5::encode(note.value(field).toString(), QStringLiteral("CHKPAY"));
        line << note.value(5).toDouble() << QByteArray() << note.value(6).toDouble() << note.value(7).toDouble()
             << QByteArray() << QByteArray("09:30:00 00") << QByteArray("T");
        plan.ticked << line;
    }
    return plan;
}

// The floors of one database in both set-ups.
struct Floors {
    FloorTasks own;
    DefaultSetupFloor byDefault;

    std::function<double()> ownTask(FloorTask task)
    {
        return [this, task] { return own.seconds(task); };
    }
    std::function<double()> defaultTask(FloorTask task)
    {
        return [this, task] { return byDefault.seconds(task); };
    }
};

// Ours and the own set-up's floor by task, for the growth between the sizes.
struct Measured {
    struct Pair {
        double ours = 0;
        double floor = 0;
    };
    Pair open;
    Pair last;
    Pair select;
    Pair save;
    qint64 memory = 0;
};

Row openingBenchmark(const Scale &scale, const sql::ConnectionParams &params, Floors &floors, Measured &measured)
{
    const qint64 documents = scale.data.documents + (scale.data.lastDocumentLines > 0 ? 1 : 0);
    // Every run opens on a connection of its own, as a window does: the
    // module's engine keeps a page cache per attachment.
    const Turns turns = timedInTurns(
        scale.runs, {[&] {
                         return secondsOf([&] {
                             sql::Connection connection(params);
                             cashing::DocumentRecordSets sets(connection);
                             sets.open();
                             check(!sets.CDS_RedeemMaster().isEmpty() && documents > 0,
                                   QStringLiteral("headers missing"));
                         });
                     },
                     floors.ownTask(FloorTask::Open), floors.defaultTask(FloorTask::Open)});
    measured.open = {turns.medians[0], turns.medians[1]};
    return timedRow(QStringLiteral("1 open the window's record sets"), turns, opening);
}

QList<Row> documentBenchmarks(const Scale &scale, DocumentDesk &desk, Floors &floors, Measured &measured,
                              const sql::ConnectionParams &params)
{
    QList<Row> rows;
    const int candidates = scale.data.openNotes;
    const QString count = QLocale(QLocale::English).toString(candidates);

    progress(QStringLiteral("%1: 2 the last document").arg(scale.name));
    Turns turns = timedInTurns(
        scale.shortRuns, {[&] {
                         return secondsOf(
                             [&] {
                                 desk.master().last();
                                 check(desk.lines().recordCount() == scale.data.lastDocumentLines,
                                       QStringLiteral("last document's lines missing"));
                             },
                             [&] { desk.master().first(); });
                     },
                     floors.ownTask(FloorTask::Last), floors.defaultTask(FloorTask::Last)});
    measured.last = {turns.medians[0], turns.medians[1]};
    rows << timedRow(QStringLiteral("2 go to the last, %1 lines")
                         .arg(QLocale(QLocale::English).toString(scale.data.lastDocumentLines)),
                     turns, opening);

    progress(QStringLiteral("%1: 3 candidate selection").arg(scale.name));
    turns = timedInTurns(
        scale.shortRuns, {[&] {
                         return secondsOf(
                             [&] {
                                 desk.chooseAccount(benchAccount);
                                 desk.showHeader();
                                 check(desk.lines().recordCount() == candidates,
                                       QStringLiteral("candidates missing"));
                             },
                             [&] { desk.beginDocument(cashingDate); });
                     },
                     floors.ownTask(FloorTask::Select), floors.defaultTask(FloorTask::Select)});
    measured.select = {turns.medians[0], turns.medians[1]};
    rows << timedRow(QStringLiteral("3 select %1 notes").arg(count), turns, selecting,
                     candidates <= 5000 ? std::optional<double>(0.3) : std::nullopt);

    progress(QStringLiteral("%1: 4 ticking").arg(scale.name));
    desk.beginDocument(cashingDate);
    desk.chooseAccount(benchAccount);
    check(desk.lines().recordCount() == candidates, QStringLiteral("candidates missing"));
    const double tick = medianSeconds(
        tickRuns,
        [&] {
            desk.entry().toggleTick();
            desk.showHeader();
        },
        [&] { desk.lines().setRecordNumber(candidates / 2); });
    int allTicks = 0;
    const double tickAll = medianSeconds(tickRuns, [&] {
        desk.entry().setAllTicks(++allTicks % 2 == 1);
        desk.showHeader();
    });
    // 20 ms for every 5,000 lines: a tick answers at once on the documents
    // clerks make, and no worse than linearly on larger ones.
    const double tickGoal = 0.02 * std::max(1.0, candidates / 5000.0);
    rows << Row(QStringLiteral("4 tick a line of %1").arg(count), seconds(tick));
    rows.last().goal = QStringLiteral("<= %1").arg(seconds(tickGoal));
    rows.last().holds = tick <= tickGoal;
    rows << Row(QStringLiteral("4 tick or untick all %1 lines").arg(count), seconds(tickAll));
    rows.last().goal = QStringLiteral("<= %1").arg(seconds(tickGoal));
    rows.last().holds = tickAll <= tickGoal;

    if (candidates <= 5000) {
        progress(QStringLiteral("%1: 4 ticking from a statement").arg(scale.name));
        const StatementTiming statement = measureStatementTicking(desk, scale.shortRuns);
        Row row(QStringLiteral("4 tick from a statement of %1").arg(QLocale(QLocale::English).toString(statement.entries)),
                seconds(statement.ticking));
        row.ownFloor = seconds(statement.reading) + " read";
        row.ownRatio = times(statement.ticking / statement.reading);
        row.goal = QStringLiteral("<= 0.300 s");
        row.holds = statement.ticking <= 0.3;
        rows << row;
    }

    progress(QStringLiteral("%1: 5 saving").arg(scale.name));
    sql::Connection cleaner(params);
    // What a run saved goes again at once, so that the floors and the next
    // run save without being asked about its cheques.
    const auto saveAndFree = [&] {
        QString saved;
        const double seconds = secondsOf(
            [&] {
                desk.master().post();
                saved = desk.master().asString(QStringLiteral("MASTERBILLID"));
            },
            [&] {
                desk.beginDocument(cashingDate);
                desk.chooseAccount(benchAccount);
                desk.entry().setAllTicks(true);
            });
        check(cleaner.query(QStringLiteral("select count(*) from REDEEM_SUB where MASTERBILLID = :n"), {{"n", saved}})
                      .rows.value(0)
                      .value(0)
                      .toInt() == candidates,
              QStringLiteral("saved lines missing"));
        cleaner.execute(QStringLiteral("delete from REDEEM_SUB where MASTERBILLID = :n"), {{"n", saved}});
        cleaner.execute(QStringLiteral("delete from REDEEM_MASTER where MASTERBILLID = :n"), {{"n", saved}});
        // Read once deleted, so that the engine clears them away before the
        // next save rather than during it.
        cleaner.query(QStringLiteral("select count(*) from REDEEM_SUB where MASTERBILLID = :n"), {{"n", saved}});
        cleaner.query(QStringLiteral("select count(*) from REDEEM_MASTER where MASTERBILLID = :n"), {{"n", saved}});
        return seconds;
    };
    turns = timedInTurns(
        scale.shortRuns, {saveAndFree, floors.ownTask(FloorTask::Save), floors.defaultTask(FloorTask::Save)});
    check(desk.messages().isEmpty(), desk.messages().join(u'\n'));
    measured.save = {turns.medians[0], turns.medians[1]};
    rows << timedRow(QStringLiteral("5 save %1 ticked lines").arg(count), turns, saving);
    return rows;
}

Row raceBenchmark(const QString &program)
{
    Row row(QStringLiteral("6 4 clerks x 250 saves, one date"));
    row.goal = QStringLiteral("1,000 numbers, 0 errors");
    const std::optional<sql::ConnectionParams> params = raceServer(QStringLiteral("bench-race.fdb"));
    if (!params) {
        row.ours = QStringLiteral("skipped: no server");
        return row;
    }
    generateDatabase(*params, BenchData{});
    const RaceResult race = runClerkRace(program, *params, clerks, documentsPerClerk);
    sql::dropDatabase(*params);
    const int documents = clerks * documentsPerClerk;
    row.ours = QStringLiteral("%1 numbers, %2 errors, %3 docs/s")
                   .arg(race.distinctNumbers)
                   .arg(race.errors)
                   .arg(documents / race.seconds, 0, 'f', 0);
    row.holds = race.distinctNumbers == documents && race.errors == 0;
    return row;
}

qint64 childPeak(const QString &program, const QString &database)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--memory"), database});
    check(child.waitForFinished(1800000) && child.exitCode() == 0, QStringLiteral("memory child failed"));
    return child.readAllStandardOutput().trimmed().toLongLong();
}

Row memoryBenchmark(const QString &program, const QString &big, const QString &small, Measured &measured)
{
    const qint64 loaded = childPeak(program, big) - childPeak(program, small);
    const qint64 data = headerDataBytes(embedded(big));
    const double ratio = double(loaded) / double(data);
    measured.memory = loaded;
    Row row(QStringLiteral("7 peak memory of the headers"), megabytes(loaded));
    row.ownFloor = row.defaultFloor = megabytes(data) + " data";
    row.ownRatio = row.defaultRatio = times(ratio);
    row.goal = QStringLiteral("<= %1 data").arg(times(memoryGoal));
    row.holds = ratio <= memoryGoal;
    return row;
}

QList<Row> runScale(const Scale &scale, const QString &program, QTemporaryDir &directory, Measured &measured)
{
    const QString big = directory.filePath(QStringLiteral("documents-%1.fdb").arg(scale.data.documents));
    const QString small = directory.filePath(QStringLiteral("three.fdb"));
    progress(QStringLiteral("%1: making the documents").arg(scale.name));
    generateDatabase(embedded(big), scale.data);
    if (!QFile::exists(small))
        generateDatabase(embedded(small), BenchData{3, 2, 0, 0});
    const FloorPlan plan = floorPlan(embedded(big), scale.data);
    Floors floors{FloorTasks(embedded(big), plan), DefaultSetupFloor(program, big, plan)};

    QList<Row> rows;
    progress(QStringLiteral("%1: 1 opening").arg(scale.name));
    rows << openingBenchmark(scale, embedded(big), floors, measured);
    {
        DocumentDesk desk(embedded(big));
        desk.sets().open();
        rows << documentBenchmarks(scale, desk, floors, measured, embedded(big));
    }
    progress(QStringLiteral("%1: 7 memory").arg(scale.name));
    rows << memoryBenchmark(program, big, small, measured);
    progress(QStringLiteral("%1: 8-11 the first document, near and far").arg(scale.name));
    const qint64 documents = scale.data.documents + (scale.data.lastDocumentLines > 0 ? 1 : 0);
    rows << historyRows(scale.name, big, small, documents, scale.runs);
    rows << historyMemoryRow(program, big, small, documents);
    QFile::remove(big);
    return rows;
}

// How each task grew from the smaller size to the larger, against how much
// more it works on and how much more its floor took: a path worse than
// linear grows faster than both.
QList<Row> growth(const Measured &small, const Measured &large)
{
    const BenchData &a = scales[0].data;
    const BenchData &b = scales[1].data;
    const auto row = [](const QString &task, Measured::Pair from, Measured::Pair to, double units) {
        const double grown = to.ours / from.ours;
        const double floorGrown = from.floor > 0 ? to.floor / from.floor : 0;
        Row result(task, QStringLiteral("%1 -> %2").arg(seconds(from.ours), seconds(to.ours)));
        result.ownFloor = times(units) + " more";
        result.ownRatio = times(grown);
        result.defaultRatio = from.floor > 0 ? times(floorGrown) : QStringLiteral("-");
        result.goal = QStringLiteral("x <= %1 x max(more, floor x)").arg(times(growthGoal));
        result.holds = grown <= growthGoal * std::max(units, floorGrown);
        return result;
    };
    QList<Row> rows;
    rows << row(QStringLiteral("1 open (documents)"), small.open, large.open, double(b.documents) / a.documents);
    rows << row(QStringLiteral("2 go to the last (its lines)"), small.last, large.last,
                double(b.lastDocumentLines) / a.lastDocumentLines);
    rows << row(QStringLiteral("3 select (candidates)"), small.select, large.select,
                double(b.openNotes) / a.openNotes);
    rows << row(QStringLiteral("5 save (ticked lines)"), small.save, large.save, double(b.openNotes) / a.openNotes);
    Row memory = row(QStringLiteral("7 memory (documents)"), {double(small.memory), 0}, {double(large.memory), 0},
                     double(b.documents) / a.documents);
    memory.ours = QStringLiteral("%1 -> %2").arg(megabytes(small.memory), megabytes(large.memory));
    rows << memory;
    return rows;
}

// The tasks through a relay in front of the server at each delay; whether
// every goal holds.
bool remoteTable()
{
    const std::optional<sql::ConnectionParams> server = raceServer(QStringLiteral("bench-remote.fdb"));
    if (!server) {
        progress(QStringLiteral("far from the server: skipped, no server"));
        return true;
    }
    progress(QStringLiteral("far from the server: 0, 0.5 ms and 10 ms each way"));
    const QList<Row> rows = remoteBenchmarks(*server, floorPlan);
    printTable(QStringLiteral("Far from the server: %1 documents through a relay, delay one way (columns: ours, "
                              "floor one statement at a time through the relay, ours/floor)")
                   .arg(QStringLiteral("1,001")),
               rows);
    return std::all_of(rows.begin(), rows.end(), [](const Row &row) { return row.holds; });
}

int runAll(const QString &program)
{
    QTemporaryDir directory;
    check(directory.isValid(), QStringLiteral("no temporary directory"));
    bool holds = true;
    std::vector<Measured> measured(std::size(scales));
    for (std::size_t at = 0; at < std::size(scales); ++at) {
        QList<Row> rows = runScale(scales[at], program, directory, measured[at]);
        if (at == 0) {
            progress(QStringLiteral("6 clerks racing"));
            rows << raceBenchmark(program);
        }
        printTable(QStringLiteral("%1 stored documents").arg(scales[at].name), rows);
        for (const Row &row : rows)
            holds = holds && row.holds;
    }
    progress(QStringLiteral("8 bank statements"));
    const QList<Row> statementRows = statementMemoryRows(program, statementMegabytes);
    printTable(QStringLiteral("Bank statements of %1 MB read (columns: memory and time taken, the file, "
                              "memory x the file)")
                   .arg(statementMegabytes),
               statementRows);
    for (const Row &row : statementRows)
        holds = holds && row.holds;
    if (!remoteTable())
        holds = false;
    const QList<Row> grown = growth(measured[0], measured[1]);
    printTable(QStringLiteral("Growth from %1 to %2 documents (columns: ours, how much more it works on, "
                              "ours x, own floor x)")
                   .arg(scales[0].name, scales[1].name),
               grown);
    for (const Row &row : grown)
        holds = holds && row.holds;
    return holds ? 0 : 1;
}

int memoryChild(const QString &database)
{
    sql::Connection connection(embedded(database));
    cashing::DocumentRecordSets sets(connection);
    sets.open();
    std::printf("%lld\n", static_cast<long long>(peakResidentBytes()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString program = QCoreApplication::applicationFilePath();
    try {
        if (arguments.value(1) == QLatin1String("--memory"))
            return memoryChild(arguments.value(2));
        if (arguments.value(1) == QLatin1String("--statement-memory"))
            return statementMemoryChild(arguments.value(2), arguments.value(3));
        if (arguments.value(1) == QLatin1String("--statements")) {
            const int megabytes = arguments.size() > 2 ? arguments.value(2).toInt() : statementMegabytes;
            const QList<Row> rows = statementMemoryRows(program, megabytes);
            printTable(QStringLiteral("Bank statements of %1 MB read").arg(megabytes), rows);
            return std::all_of(rows.cbegin(), rows.cend(), [](const Row &row) { return row.holds; }) ? 0 : 1;
        }
        if (arguments.value(1) == QLatin1String("--history-memory"))
            return historyMemoryChild(arguments.value(2));
        if (arguments.value(1) == QLatin1String("--history")) {
            // The first document's rows alone, on databases made by --make.
            const qint64 documents = sql::Connection(embedded(arguments.value(2)))
                                         .query(QStringLiteral("select count(*) from REDEEM_MASTER"))
                                         .rows.value(0)
                                         .value(0)
                                         .toLongLong();
            QList<Row> rows = historyRows(arguments.value(2), arguments.value(2), arguments.value(3), documents, 3);
            rows << historyMemoryRow(program, arguments.value(2), arguments.value(3), documents);
            printTable(arguments.value(2), rows);
            return 0;
        }
        if (arguments.value(1) == QLatin1String("--default-setup-floor"))
            return runDefaultSetupFloor(arguments.value(2), arguments.value(3));
        if (arguments.value(1) == QLatin1String("--make")) {
            const QString size = arguments.value(3);
            generateDatabase(embedded(arguments.value(2)),
                             size == QLatin1String("three") ? BenchData{3, 2, 0, 0}
                                                            : scales[size == QLatin1String("large") ? 1 : 0].data);
            return 0;
        }
        if (arguments.value(1) == QLatin1String("--documents")) {
            const sql::ConnectionParams params = embedded(arguments.value(2));
            const FloorPlan plan = floorPlan(params, scales[0].data);
            Floors floors{FloorTasks(params, plan), DefaultSetupFloor(program, params.database, plan)};
            DocumentDesk desk(params);
            desk.sets().open();
            Measured measured;
            printTable(arguments.value(2), documentBenchmarks(scales[0], desk, floors, measured, params));
            return 0;
        }
        if (arguments.value(1) == QLatin1String("--remote"))
            return remoteTable() ? 0 : 1;
        if (arguments.value(1) == QLatin1String("--remote-saves")) {
            const std::optional<sql::ConnectionParams> server = raceServer(QStringLiteral("bench-remote.fdb"));
            check(server.has_value(), QStringLiteral("no server"));
            QList<int> lines;
            for (const QString &count : arguments.mid(2))
                lines << count.toInt();
            printSaveRequests(*server, lines);
            return 0;
        }
        if (arguments.value(1) == QLatin1String("--clerk")) {
            std::optional<sql::ConnectionParams> params = raceServer(QString());
            check(params.has_value(), QStringLiteral("no server"));
            params->database = arguments.value(2);
            return runClerk(*params, arguments.value(3).toInt());
        }
        return runAll(program);
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "bench: %s\n", failure.what());
        return 2;
    }
}
