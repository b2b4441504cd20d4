/*
 * Measures how a long document history weighs on opening the window, and judges each figure
 * against a goal. An opening is timed from connecting to the first document, first on the embedded
 * database and then, if a bench server is configured, on copies in its directory reached through a
 * delaying relay that also counts requests. There the same opening on three documents is the
 * baseline, so the fixed cost of the link drops out. Memory is read in child processes running
 * historyMemoryChild, because a process's peak never falls again. Failed checks throw and end the
 * benchmark.
 */
#include "history_tasks.h"

#include "bench_data.h"
#include "measure.h"

#include "cashing/document_record_sets.h"
#include "platform/sql/connection.h"
#include "relay/tcp_relay.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace redeem::bench {
namespace {

constexpr double firstDocumentGoal = 0.5;
// Through the link: at most this much more than on three documents.
constexpr double linkExtraGoal = 0.5;
// Counted from connecting to the first document shown. It is an absolute limit and, unlike the
// time through the link, is not compared with the three documents.
constexpr qint64 requestsGoal = 15;
constexpr double memoryGoal = 1.5;
// Holds alongside the ratio: 25 MB fetched would allow 37.5 MB by the ratio, but the ceiling stops
// it at 30.
constexpr qint64 memoryCeiling = 30 * 1024 * 1024;
// A branch office's link, one way.
constexpr auto linkDelay = std::chrono::milliseconds(10);

// One timed opening; requests stays 0 when no relay is there to count them.
struct Opening {
    double seconds = 0;
    qint64 requests = 0;
};

// Connecting and opening the headers until the first document shows with
// its lines and the department look-up: what the window waits for before it
// takes keys. Detaching is not timed.
Opening openOnce(const sql::ConnectionParams &params, const relay::TcpRelay *relay)
{
    // The relay goes on counting from one opening to the next, so only the difference belongs to
    // this one.
    const qint64 before = relay ? relay->clientRequests() : 0;
    QElapsedTimer clock;
    clock.start();
    auto connection = std::make_unique<sql::Connection>(params);
    auto sets = std::make_unique<cashing::DocumentRecordSets>(*connection);
    sets->open();
    // Inside the clock on purpose: the opening counts as done only when the first document's
    // number can be read, and an empty one throws instead of passing for a fast run.
    check(!sets->CDS_RedeemMaster().asString(QStringLiteral("MASTERBILLID")).isEmpty(),
            QStringLiteral("no first document"));
    // Both figures are taken before anything is torn down, so that detaching adds neither time nor
    // requests.
    Opening opened{double(clock.nsecsElapsed()) / 1e9, relay ? relay->clientRequests() - before : 0};
    // The record sets were built on the connection, so they go before it.
    sets.reset();
    connection.reset();
    return opened;
}

// Sorts by time and returns the middle opening whole, so that the requests shown belong to the
// same run as the seconds. Five runs give the third fastest; an even number gives the slower of
// the middle two. There must be at least one run.
Opening medianOpening(int runs, const std::function<Opening()> &open)
{
    std::vector<Opening> all;
    for (int run = 0; run < runs; ++run)
        all.push_back(open());
    std::sort(all.begin(), all.end(),
              [](const Opening &a, const Opening &b) { return a.seconds < b.seconds; });
    return all[all.size() / 2];
}

// Seconds until the numbers of every stored document are in, after opening.
double numbersIn(const sql::ConnectionParams &params)
{
    sql::Connection connection(params);
    cashing::DocumentRecordSets sets(connection);
    sets.open();
    // Only the reading of the numbers is clocked; connecting and showing the first document are
    // already over.
    return secondsOf([&] { sets.readAllNumbers(); });
}

// A copy of an embedded database in the server's directory, owned as the
// directory is, removed again at the end.
class ServerCopy {
  public:
    ServerCopy(const BenchServer &server, const QString &file, const QString &name)
        : path_(server.directory + u'/' + name)
    {
        // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
        QFile::remove(path_);
        check(QFile::copy(file, path_), QStringLiteral("cannot copy %1 to %2").arg(file, path_));
        struct stat owner {};
        // A failed chown is accepted when this process runs as the directory's owner, since the
        // copy then has the right user already.
        if (stat(QFile::encodeName(server.directory).constData(), &owner) == 0)
            check(chown(QFile::encodeName(path_).constData(), owner.st_uid, owner.st_gid) == 0 ||
                        getuid() == owner.st_uid,
                    QStringLiteral("cannot give %1 to the server").arg(path_));
    }
    ~ServerCopy() { QFile::remove(path_); }
    // A second object for the same path would remove the file while the first still needs it.
    ServerCopy(const ServerCopy &) = delete;
    ServerCopy &operator=(const ServerCopy &) = delete;

  private:
    QString path_;
};

QString requestsText(qint64 requests)
{
    return QStringLiteral("%1 requests").arg(requests);
}

} // namespace

sql::ConnectionParams BenchServer::params(const QString &fileName, int throughPort) const
{
    sql::ConnectionParams params;
    params.user = QStringLiteral("SYSDBA");
    params.password = password;
    // Gives Firebird's host/port:path form: host localhost, port 3051, directory /data and file
    // a.fdb make localhost/3051:/data/a.fdb.
    params.database = QStringLiteral("%1/%2:%3/%4").arg(host).arg(throughPort).arg(directory, fileName);
    return params;
}

std::optional<BenchServer> benchServer()
{
    BenchServer server{qEnvironmentVariable("REDEEM_TEST_SERVER_HOST"),
                       qEnvironmentVariableIntValue("REDEEM_TEST_SERVER_PORT"),
                       qEnvironmentVariable("REDEEM_TEST_SERVER_DIR"),
                       qEnvironmentVariable("REDEEM_TEST_SERVER_PASSWORD")};
    // All four settings are needed. A port that is unset or not a number reads as 0 and so counts
    // as no server.
    if (server.host.isEmpty() || server.port <= 0 || server.directory.isEmpty() || server.password.isEmpty())
        return std::nullopt;
    return server;
}

QList<Row> historyRows(const QString &scaleName, const QString &big, const QString &small, qint64 documents,
                       int runs)
{
    QList<Row> rows;
    const Opening beside = medianOpening(runs, [&] { return openOnce(embedded(big), nullptr); });
    Row first(QStringLiteral("8 first document shown, beside the engine"), seconds(beside.seconds));
    first.goal = QStringLiteral("<= %1").arg(seconds(firstDocumentGoal));
    first.holds = beside.seconds <= firstDocumentGoal;
    rows << first;

    const std::optional<BenchServer> server = benchServer();
    if (!server) {
        Row skipped(QStringLiteral("9 first document shown, 10 ms link"),
                    QStringLiteral("skipped: no server"));
        // A missing server is not a missed goal: runAll fails the bench on any row that does not
        // hold.
        skipped.holds = true;
        rows << skipped;
        return rows;
    }
    const QString bigName = QStringLiteral("history-%1.fdb").arg(documents);
    // Both copies are declared before the relay, so on leaving the relay is destroyed first and
    // the files are removed after it.
    const ServerCopy bigCopy(*server, big, bigName);
    const ServerCopy smallCopy(*server, small, QStringLiteral("history-three.fdb"));
    relay::TcpRelay relay(server->port);
    relay.setDelay(linkDelay);
    for (const bool compressed : {true, false}) {
        sql::ConnectionParams far = server->params(bigName, relay.port());
        sql::ConnectionParams farSmall = server->params(QStringLiteral("history-three.fdb"), relay.port());
        far.wireCompression = farSmall.wireCompression = compressed;
        // Taken with the same delay and compression as the big database, so the difference between
        // the two is what the longer history costs.
        const Opening three = medianOpening(runs, [&] { return openOnce(farSmall, &relay); });
        const Opening many = medianOpening(runs, [&] { return openOnce(far, &relay); });
        Row link(QStringLiteral("9 first document shown, 10 ms link, %1")
                     .arg(compressed ? QStringLiteral("compressed") : QStringLiteral("plain wire")),
                 QStringLiteral("%1, %2").arg(seconds(many.seconds), requestsText(many.requests)));
        link.ownFloor =
            QStringLiteral("3 documents: %1, %2").arg(seconds(three.seconds), requestsText(three.requests));
        link.ownRatio = QStringLiteral("+%1").arg(seconds(many.seconds - three.seconds));
        link.goal = QStringLiteral("<= 3 documents + %1, <= %2 requests")
                        .arg(seconds(linkExtraGoal))
                        .arg(requestsGoal);
        // With three documents at 0.6 s, the big history may take up to 1.1 s, and 15 requests at
        // most.
        link.holds = many.seconds <= three.seconds + linkExtraGoal && many.requests <= requestsGoal;
        rows << link;
    }
    // The numbers behind the first document: what compression buys on the
    // link and costs beside the server.
    for (const auto delay : {std::chrono::milliseconds(0), linkDelay}) {
        // The zero delay still goes through the relay, so both rounds take the same path and
        // differ in the delay alone.
        relay.setDelay(delay);
        sql::ConnectionParams far = server->params(bigName, relay.port());
        far.wireCompression = true;
        const double compressed = numbersIn(far);
        far.wireCompression = false;
        const double plain = numbersIn(far);
        Row numbers(QStringLiteral("10 every number in behind it, %1 ms link, compressed").arg(delay.count()),
                    seconds(compressed));
        numbers.ownFloor = QStringLiteral("plain wire %1").arg(seconds(plain));
        // Below 1 when compression saves time, above 1 when it costs time.
        numbers.ownRatio = times(compressed / plain);
        numbers.goal = QStringLiteral("measured (%1)").arg(scaleName);
        numbers.holds = true;
        rows << numbers;
    }
    return rows;
}

int historyMemoryChild(const QString &database)
{
    sql::Connection connection(embedded(database));
    // Firebird's page cache and lock table are filled first, as a reading
    // of every row fills them: what they hold is the engine's, whatever the
    // window keeps.
    connection.query(QStringLiteral("select count(*), max(MASTERBILLID) from REDEEM_MASTER"));
    // The peak so far is the baseline, so only growth beyond what the engine already reached is
    // counted.
    const qint64 engine = peakResidentBytes();
    cashing::DocumentRecordSets sets(connection);
    sets.open();
    sets.readAllNumbers();
    sets.CDS_RedeemMaster().last();
    // The parent parses standard output as one number, so nothing else may be printed there.
    std::printf("%lld\n", static_cast<long long>(peakResidentBytes() - engine));
    return 0;
}

Row historyMemoryRow(const QString &program, const QString &big, const QString &small, qint64 documents)
{
    const auto peak = [&](const QString &database) {
        QProcess child;
        // The child's errors go straight to the terminal, which leaves its standard output to the
        // number alone.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, {QStringLiteral("--history-memory"), database});
        // Waits up to 30 minutes. A child that does not start, runs over or returns another code
        // than 0 ends the benchmark.
        check(child.waitForFinished(1800000) && child.exitCode() == 0,
                QStringLiteral("memory child failed"));
        return child.readAllStandardOutput().trimmed().toLongLong();
    };
    const qint64 held = peak(big) - peak(small);
    // What took fetching: every number, and the headers of the pages read
    // (the first page and the one of the last document, at most 128).
    sql::Connection connection(embedded(big));
    const QList<QVariant> sums =
        connection
            .query(QStringLiteral("select sum(octet_length(MASTERBILLID)), count(*) from REDEEM_MASTER"))
            .rows.value(0);
    // The count passed in is the divisor below, so it must match what the database really holds.
    check(sums.value(1).toLongLong() == documents, QStringLiteral("documents missing"));
    constexpr qint64 headersRead = 128;
    // Multiplying before dividing keeps the fraction of an average header: 1,000,000 headers of
    // 150,500,000 bytes give 19,264 bytes for 128 of them, where a whole-number average of 150
    // would give 19,200.
    const qint64 fetched =
        sums.value(0).toLongLong() + headersRead * headerDataBytes(embedded(big)) / documents;
    const double ratio = double(held) / double(fetched);
    Row row(QStringLiteral("11 memory of the headers, every number in"), megabytes(held));
    row.ownFloor = megabytes(fetched) + QStringLiteral(" fetched");
    row.ownRatio = times(ratio);
    row.goal = QStringLiteral("<= %1 fetched, < %2").arg(times(memoryGoal), megabytes(memoryCeiling));
    row.holds = ratio <= memoryGoal && held < memoryCeiling;
    return row;
}

} // namespace redeem::bench
