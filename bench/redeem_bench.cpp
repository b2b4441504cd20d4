// The speed and memory goals of the cashing module, each measured against
// its floor in the same run: Firebird's own interface doing the same
// database work with nothing of ours around it. Prints one table.
//
//   redeem_bench                 makes the data and runs every benchmark
//   redeem_bench --memory DB     (internal) opens the window's record sets
//                                on DB and prints the peak resident bytes
//   redeem_bench --clerk DB N    (internal) one clerk of the race
//   redeem_bench --make DB       makes the 100,000 documents in the new
//                                database DB, for a profiler to run
//                                --memory or --documents on (perf,
//                                callgrind, heaptrack)
//   redeem_bench --documents DB  runs the selection, ticking and saving
//                                benchmarks alone on DB made by --make
//
// The race runs against the Firebird server named by REDEEM_TEST_SERVER_*
// (scripts/bench.sh starts one); without it that row is skipped.

#include "bench_data.h"
#include "clerk_race.h"
#include "document_tasks.h"
#include "measure.h"
#include "raw_client.h"

#include "platform/sql/connection.h"
#include "platform/sql/database_files.h"
#include "platform/text/big5.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using namespace redeem;
using namespace redeem::bench;

namespace {

constexpr int storedDocuments = 100000;
constexpr int linesPerDocument = 2;
constexpr int openNotes = 5000;
constexpr int runs = 5;
constexpr int tickRuns = 21;
constexpr int clerks = 4;
constexpr int documentsPerClerk = 250;

const char *const headerQuery = "select * from REDEEM_MASTER order by MASTERBILLID";
const char *const firstLinesQuery = "select * from REDEEM_SUB where MASTERBILLID = ?";
const char *const departmentQuery = "select * from ACC_DEPART";
// The window's own selection, marks of held cheques included.
const char *const candidateQuery =
    "select CHKPAY.*, (select min(S.MASTERBILLID || '') from REDEEM_SUB S "
    "where S.CHK_ID = cast(CHKPAY.ID as varchar(20)) and S.CHECKED starting with 'T' "
    "and S.MASTERBILLID <> ?) as CASHED_IN "
    "from CHKPAY where ACNT_ID = ? and ADVDATE <= ? and CHK_TYPE = '0' order by ID";
// What a save asks before it writes: which of the account's notes other
// documents hold ticked.
const char *const heldQuery = "select S.CHK_ID || '', min(S.MASTERBILLID || '') from CHKPAY C "
                              "join REDEEM_SUB S on S.CHK_ID = cast(C.ID as varchar(20)) "
                              "where C.ACNT_ID = ? and S.CHECKED starting with 'T' "
                              "and S.MASTERBILLID <> ? group by 1";
const char *const lineInsert =
    "insert into REDEEM_SUB (MASTERBILLID, CHK_ID, PROVIDER_ID, PROVIDER_NAME, "
    "EXPDATE, ADVDATE, AMOUNT, MONEY_ID, RATE, CURRAMT, REMARK, KEYINTIME, CHECKED) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// One row of the table.
struct Row {
    QString task;
    QString ours;
    QString floor;
    QString ratio;
    QString goal;
    bool holds = false;
};

QString seconds(double value)
{
    return value < 0.1 ? QStringLiteral("%1 ms").arg(value * 1000, 0, 'f', 1)
                       : QStringLiteral("%1 s").arg(value, 0, 'f', 3);
}

QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(double(bytes) / 1e6, 0, 'f', 1);
}

QString times(double ratio)
{
    return QStringLiteral("%1x").arg(ratio, 0, 'f', 2);
}

void progress(const char *text)
{
    std::fprintf(stderr, "bench: %s\n", text);
}

void check(bool ok, const QString &what)
{
    if (!ok)
        throw std::runtime_error(what.toStdString());
}

sql::ConnectionParams embedded(const QString &path)
{
    sql::ConnectionParams params;
    params.database = path;
    params.user = QStringLiteral("SYSDBA");
    return params;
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

Row openingBenchmark(const sql::ConnectionParams &params)
{
    sql::Connection connection(params);
    RawClient raw(params);
    const auto [ours, floor] = medianSecondsInTurns(
        runs,
        [&] {
            cashing::DocumentRecordSets sets(connection);
            sets.open();
            check(sets.CDS_RedeemMaster().recordCount() == storedDocuments,
                  QStringLiteral("headers missing"));
        },
        [&] {
            check(raw.fetchAll(headerQuery) == storedDocuments, QStringLiteral("raw headers missing"));
            raw.fetchAll(firstLinesQuery, {QByteArray("202001010001")});
            raw.fetchAll(departmentQuery);
        });
    return {QStringLiteral("1 open record sets, 100,000 documents"),
            seconds(ours),
            seconds(floor),
            times(ours / floor),
            QStringLiteral("<= 1.3x"),
            ours / floor <= 1.3};
}

QList<QList<QVariant>> rawLines(data::RecordSet &lines, const QByteArray &number)
{
    QList<QList<QVariant>> rows;
    for (int row = 0; row < lines.recordCount(); ++row) {
        QList<QVariant> values{number};
        for (int field : {1, 2, 3, 4, 5})
            values << big5::encode(lines.valueAt(row, field).toString(), lines.name());
        values << lines.valueAt(row, 6).toDouble() << QByteArray() << lines.valueAt(row, 8).toDouble()
               << lines.valueAt(row, 9).toDouble() << QByteArray() << QByteArray("09:30:00 00")
               << QByteArray("T");
        rows << values;
    }
    return rows;
}

QList<Row> documentBenchmarks(const sql::ConnectionParams &params)
{
    QList<Row> rows;
    DocumentDesk desk(params);
    desk.sets().open();
    RawClient raw(params);

    progress("2 candidate selection");
    const auto [selection, selectionFloor] = medianSecondsInTurns(
        runs,
        [&] {
            desk.chooseAccount(benchAccount);
            desk.showHeader();
            check(desk.lines().recordCount() == openNotes, QStringLiteral("candidates missing"));
        },
        [&] {
            check(raw.fetchAll(candidateQuery, {QByteArray("20310630xxxx"), benchAccount.toLatin1(),
                                                cashingDate.toLatin1()}) == openNotes,
                  QStringLiteral("raw candidates missing"));
        },
        [&] { desk.beginDocument(cashingDate); });
    rows << Row{QStringLiteral("2 select 5,000 notes"),
                seconds(selection),
                seconds(selectionFloor),
                times(selection / selectionFloor),
                QStringLiteral("<= 0.3 s, <= 3x"),
                selection <= 0.3 && selection / selectionFloor <= 3};

    progress("3 ticking");
    desk.beginDocument(cashingDate);
    desk.chooseAccount(benchAccount);
    check(desk.lines().recordCount() == openNotes, QStringLiteral("candidates missing"));
    const double tick = medianSeconds(
        tickRuns,
        [&] {
            desk.entry().toggleTick();
            desk.showHeader();
        },
        [&] { desk.lines().setRecordNumber(2500); });
    int allTicks = 0;
    const double tickAll = medianSeconds(tickRuns, [&] {
        desk.entry().setAllTicks(++allTicks % 2 == 1);
        desk.showHeader();
    });
    rows << Row{QStringLiteral("3 tick a line of 5,000"),
                seconds(tick),
                QStringLiteral("-"),
                QStringLiteral("-"),
                QStringLiteral("<= 20 ms"),
                tick <= 0.02};
    rows << Row{QStringLiteral("3 tick or untick all 5,000 lines"),
                seconds(tickAll),
                QStringLiteral("-"),
                QStringLiteral("-"),
                QStringLiteral("<= 20 ms"),
                tickAll <= 0.02};

    progress("4 saving");
    // The floor does the database work a save cannot do without: it asks
    // which of the notes other documents hold, as the save does before it
    // writes, and inserts the same lines under numbers of its own.
    int rawRun = 0;
    QList<QList<QVariant>> rawRows;
    QString saved;
    sql::Connection cleaner(params);
    const auto [save, saveFloor] = medianSecondsInTurns(
        runs,
        [&] {
            desk.master().post();
            saved = desk.master().asString(QStringLiteral("MASTERBILLID"));
        },
        [&] {
            check(raw.fetchAll(heldQuery, {benchAccount.toLatin1(), QByteArray("RAW")}) == 0,
                  QStringLiteral("raw: notes held elsewhere"));
            raw.insertAll(lineInsert, rawRows);
        },
        [&] {
            // The cheques of the run before are free again, so that every
            // run saves without being asked about them.
            if (!saved.isEmpty())
                check(cleaner.query(QStringLiteral("select count(*) from REDEEM_SUB where MASTERBILLID = :n"),
                                    {{"n", saved}})
                              .rows.value(0)
                              .value(0)
                              .toInt() == openNotes,
                      QStringLiteral("saved lines missing"));
            cleaner.execute(
                QStringLiteral(
                    "delete from REDEEM_SUB where MASTERBILLID = :n or MASTERBILLID starting with 'RAW'"),
                {{"n", saved}});
            saved.clear();
            desk.beginDocument(cashingDate);
            desk.chooseAccount(benchAccount);
            desk.entry().setAllTicks(true);
            rawRows = rawLines(desk.lines(), "RAW" + QByteArray::number(++rawRun));
        });
    check(desk.messages().isEmpty(), desk.messages().join(u'\n'));
    rows << Row{QStringLiteral("4 save 5,000 ticked lines"),
                seconds(save),
                seconds(saveFloor),
                times(save / saveFloor),
                QStringLiteral("<= 1.3x"),
                save / saveFloor <= 1.3};
    return rows;
}

Row raceBenchmark(const QString &program)
{
    const QString task = QStringLiteral("5 4 clerks x 250 saves, one date");
    const std::optional<sql::ConnectionParams> params = raceServer(QStringLiteral("bench-race.fdb"));
    if (!params)
        return {task,
                QStringLiteral("skipped: no server"),
                QStringLiteral("-"),
                QStringLiteral("-"),
                QStringLiteral("1,000 numbers, 0 errors"),
                false};
    generateDatabase(*params, 0, linesPerDocument, 0);
    const RaceResult race = runClerkRace(program, *params, clerks, documentsPerClerk);
    sql::dropDatabase(*params);
    const int documents = clerks * documentsPerClerk;
    return {task,
            QStringLiteral("%1 numbers, %2 errors, %3 docs/s")
                .arg(race.distinctNumbers)
                .arg(race.errors)
                .arg(documents / race.seconds, 0, 'f', 0),
            QStringLiteral("-"),
            QStringLiteral("-"),
            QStringLiteral("1,000 numbers, 0 errors"),
            race.distinctNumbers == documents && race.errors == 0};
}

qint64 childPeak(const QString &program, const QString &database)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--memory"), database});
    check(child.waitForFinished(600000) && child.exitCode() == 0, QStringLiteral("memory child failed"));
    return child.readAllStandardOutput().trimmed().toLongLong();
}

Row memoryBenchmark(const QString &program, const QString &big, const QString &small)
{
    const qint64 loaded = childPeak(program, big) - childPeak(program, small);
    const qint64 data = headerDataBytes(embedded(big));
    const double ratio = double(loaded) / double(data);
    return {QStringLiteral("6 peak memory, 100,000 documents"),
            megabytes(loaded),
            megabytes(data) + " data",
            times(ratio),
            QStringLiteral("<= 2x"),
            ratio <= 2};
}

void printTable(const QList<Row> &rows)
{
    const auto line = [](const QString &a, const QString &b, const QString &c, const QString &d,
                         const QString &e, const QString &f) {
        std::printf("%-38s %-34s %-16s %-7s %-24s %s\n", qPrintable(a), qPrintable(b), qPrintable(c),
                    qPrintable(d), qPrintable(e), qPrintable(f));
    };
    line(QStringLiteral("task"), QStringLiteral("ours"), QStringLiteral("floor"), QStringLiteral("ratio"),
         QStringLiteral("goal"), QStringLiteral("holds?"));
    for (const Row &row : rows)
        line(row.task, row.ours, row.floor, row.ratio, row.goal,
             row.holds ? QStringLiteral("yes") : QStringLiteral("NO"));
}

int runAll(const QString &program)
{
    QTemporaryDir directory;
    check(directory.isValid(), QStringLiteral("no temporary directory"));
    const QString big = directory.filePath(QStringLiteral("documents.fdb"));
    const QString small = directory.filePath(QStringLiteral("three.fdb"));
    progress("making 100,000 documents and 5,000 open notes");
    generateDatabase(embedded(big), storedDocuments, linesPerDocument, openNotes);
    generateDatabase(embedded(small), 3, linesPerDocument, 0);

    QList<Row> rows;
    progress("1 opening");
    rows << openingBenchmark(embedded(big));
    rows << documentBenchmarks(embedded(big));
    progress("5 clerks racing");
    rows << raceBenchmark(program);
    progress("6 memory");
    rows << memoryBenchmark(program, big, small);
    printTable(rows);
    for (const Row &row : rows)
        if (!row.holds)
            return 1;
    return 0;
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
        if (arguments.value(1) == QLatin1String("--make")) {
            generateDatabase(embedded(arguments.value(2)), storedDocuments, linesPerDocument, openNotes);
            return 0;
        }
        if (arguments.value(1) == QLatin1String("--documents")) {
            // Only benchmarks 2 to 4, on a database kept by --make: for a profiler.
            printTable(documentBenchmarks(embedded(arguments.value(2))));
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
