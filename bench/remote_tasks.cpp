/*
 * Measures what opening, browsing, selecting, saving and deleting documents cost over a network,
 * in requests and in seconds. Each entry point generates its own database and puts a TCP relay in
 * front of the server. The measured work goes through the relay, which counts requests and can
 * delay them, while generating and cleaning up use the direct parameters. A cost is the difference
 * between two readings of the relay's counter, so nothing else may use the relay during a
 * measurement. Most costs are set beside a floor task run over the same relay, giving rows with a
 * goal and a verdict.
 */
#include "remote_tasks.h"

#include "bench_data.h"
#include "document_tasks.h"
#include "measure.h"

#include "cashing/document_record_sets.h"
#include "platform/sql/connection.h"
#include "platform/sql/database_files.h"
#include "relay/tcp_relay.h"

#include <QStringList>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace redeem::bench {
namespace {

// The generated data and the check in R3 share this number, so choosing the account must list
// exactly this many lines.
constexpr int candidates = 5000;
const BenchData remoteData{1000, 2, 5000, candidates};

// Swaps only the port: with the relay on 40000, "localhost/3050:/tmp/b.fdb" becomes
// "localhost/40000:/tmp/b.fdb". The string needs a slash before its first colon, and the relay
// must answer under the server's host name.
sql::ConnectionParams through(const relay::TcpRelay &relay, sql::ConnectionParams params)
{
    // host/port:path
    const qsizetype colon = params.database.indexOf(u':');
    const QString host = params.database.left(params.database.indexOf(u'/'));
    params.database = QStringLiteral("%1/%2%3").arg(host).arg(relay.port()).arg(params.database.mid(colon));
    return params;
}

// What a task cost on the line: the requests it sent and its seconds.
struct Cost {
    std::int64_t requests = 0;
    double seconds = 0;
};

template <typename Work> Cost costOf(relay::TcpRelay &relay, Work &&work)
{
    // The counter runs on between measurements, so only the difference counts: 120 before and 135
    // after make 15 requests.
    const std::int64_t before = relay.clientRequests();
    const double taken = secondsOf(work);
    return {relay.clientRequests() - before, taken};
}

void tickFirst(DocumentDesk &desk, int lines)
{
    // toggleTick flips a tick, so a line still ticked from before would be switched off. Rows
    // count from 1, and lines must not exceed the lines listed.
    desk.entry().setAllTicks(false);
    for (int row = 1; row <= lines; ++row) {
        desk.lines().setRecordNumber(row);
        desk.entry().toggleTick();
    }
}

// F8 to the window showing the stored document.
Cost save(relay::TcpRelay &relay, DocumentDesk &desk)
{
    return costOf(relay, [&] {
        desk.master().post();
        desk.showHeader();
    });
}

void removeSaved(const sql::ConnectionParams &direct, const QString &number)
{
    // A direct connection keeps the cleaning out of the relay's count and delay.
    sql::Connection cleaner(direct);
    // The lines go before their header, so none is left pointing at a header that is gone.
    cleaner.execute(QStringLiteral("delete from REDEEM_SUB where MASTERBILLID = :n"), {{"n", number}});
    cleaner.execute(QStringLiteral("delete from REDEEM_MASTER where MASTERBILLID = :n"), {{"n", number}});
}

int serverPort(const sql::ConnectionParams &params)
{
    // Cuts at the colon first, because the path may hold slashes too: "localhost/3050:/tmp/b.fdb"
    // gives "localhost/3050", then 3050. Without a port the result is 0.
    return params.database.section(u':', 0, 0).section(u'/', 1).toInt();
}

QString costText(const Cost &cost)
{
    return QStringLiteral("%1 req, %2").arg(cost.requests).arg(seconds(cost.seconds));
}

struct Delay {
    QString name;
    // Applies to each direction, so a request and its answer wait twice this long.
    std::chrono::microseconds oneWay;
};
const Delay delays[] = {
    {QStringLiteral("0"), std::chrono::microseconds(0)},
    {QStringLiteral("0.5 ms"), std::chrono::microseconds(500)},
    {QStringLiteral("10 ms"), std::chrono::microseconds(10000)},
};

// A save of one line from F8 to the stored document shown, and the most a
// save may add for each hundred lines more.
constexpr int oneLineRequests = 15;
// Equals oneLineRequests plus one request for each hundred of 5,000 lines: 15 + 50. It limits the
// whole save, so it has to change along with candidates.
constexpr int savedLinesRequests = 65;
// Through 10 ms each way, a save of 5,000 lines against the floor's one
// execute per line.
constexpr double farSaveGoal = 0.05;
// Fetching rows costs what Firebird's own fetching costs; ours may ask a
// few more things around it (the header's saving, the department, the
// voucher), never a request per row.
constexpr int fetchAllowance = 8;

// A task that reads rows: as many requests as the floor's fetching, give or
// take what the window asks besides.
Row fetchRow(const QString &task, const Cost &ours, const Cost &floor)
{
    Row row(task, costText(ours));
    row.ownFloor = costText(floor);
    row.ownRatio = times(ours.seconds / floor.seconds);
    row.goal = QStringLiteral("req <= floor + %1").arg(fetchAllowance);
    // Only requests decide; the time ratio is shown but not judged. With a floor of 30 requests,
    // 38 pass and 39 fail.
    row.holds = ours.requests <= floor.requests + fetchAllowance;
    return row;
}

Row saveRow(const QString &task, const Cost &ours, const Cost &floor, bool far)
{
    Row row(task, costText(ours));
    row.ownFloor = costText(floor);
    row.ownRatio = times(ours.seconds / floor.seconds);
    row.goal = QStringLiteral("<= %1 req").arg(savedLinesRequests);
    row.holds = ours.requests <= savedLinesRequests;
    if (far) {
        row.goal += QStringLiteral(", <= %1 floor").arg(times(farSaveGoal));
        // At 10 ms each way, 5,000 executes that each wait for their answer spend 100 s waiting,
        // so a goal of 0.05 leaves the save about 5 s.
        row.holds = row.holds && ours.seconds <= farSaveGoal * floor.seconds;
    }
    return row;
}

// The benchmark's database on the server, dropped whatever happens.
class BenchDatabase {
  public:
    explicit BenchDatabase(const sql::ConnectionParams &server) : params_(server)
    {
        generateDatabase(params_, remoteData);
    }
    ~BenchDatabase()
    {
        // An exception leaving a destructor would end the program, so a failed drop is only
        // reported.
        try {
            sql::dropDatabase(params_);
        } catch (const std::exception &failure) {
            std::fprintf(stderr, "bench: %s\n", failure.what());
        }
    }
    // A copy would drop the same database a second time.
    BenchDatabase(const BenchDatabase &) = delete;
    BenchDatabase &operator=(const BenchDatabase &) = delete;

    const sql::ConnectionParams &params() const { return params_; }

  private:
    sql::ConnectionParams params_;
};

} // namespace

void printSaveRequests(const sql::ConnectionParams &server, const QList<int> &tickedLines)
{
    // Locals go in reverse order: the desk before the relay it talks through, and the database
    // last, once the desk no longer uses it.
    const BenchDatabase database(server);
    const sql::ConnectionParams &direct = database.params();
    relay::TcpRelay relay(serverPort(direct));
    {
        DocumentDesk desk(through(relay, direct));
        desk.sets().open();
        for (const int lines : tickedLines) {
            desk.beginDocument(cashingDate);
            desk.chooseAccount(benchAccount);
            desk.showHeader();
            tickFirst(desk, lines);
            const Cost cost = save(relay, desk);
            check(desk.messages().isEmpty(), desk.messages().join(u'\n'));
            std::printf("save of %5d lines: %6lld requests, %.3f s\n", lines,
                        static_cast<long long>(cost.requests), cost.seconds);
            // Frees the ticked lines, so the next count starts from the same data.
            removeSaved(direct, desk.master().asString(QStringLiteral("MASTERBILLID")));
        }
    }
}

QList<Row> remoteBenchmarks(const sql::ConnectionParams &server, const FloorPlanner &planner)
{
    const BenchDatabase database(server);
    const sql::ConnectionParams &direct = database.params();
    relay::TcpRelay relay(serverPort(direct));
    const sql::ConnectionParams relayed = through(relay, direct);
    QList<Row> rows;
    {
        // The floors run through the relay to meet the same delay and counter as the desk; the
        // planner gets the direct parameters.
        FloorTasks floors(relayed, planner(direct, remoteData));
        DocumentDesk desk(relayed);
        desk.sets().open();
        for (const Delay &delay : delays) {
            relay.setDelay(delay.oneWay);
            const QString at = QStringLiteral(" @%1").arg(delay.name);
            // Unlike costOf, this takes the seconds the floor task reports instead of timing the
            // call.
            const auto floor = [&](FloorTask task) {
                const std::int64_t before = relay.clientRequests();
                const double seconds = floors.seconds(task);
                return Cost{relay.clientRequests() - before, seconds};
            };

            // Connection and record sets live inside the lambda, so connecting and closing are
            // part of the cost.
            const Cost open = costOf(relay, [&] {
                sql::Connection connection(relayed);
                cashing::DocumentRecordSets sets(connection);
                sets.open();
                // The first document shows; the other numbers follow in
                // idle turns, as the window's do.
                check(!sets.CDS_RedeemMaster().isEmpty(), QStringLiteral("headers missing"));
            });
            rows << fetchRow(QStringLiteral("R1 open") + at, open, floor(FloorTask::Open));

            // Moves away from the last document outside the measurement, so that last() has a real
            // move to make.
            desk.master().first();
            const Cost last = costOf(relay, [&] {
                desk.master().last();
                check(desk.lines().recordCount() == remoteData.lastDocumentLines,
                      QStringLiteral("last document's lines missing"));
            });
            rows << fetchRow(QStringLiteral("R2 last, 5,000 lines") + at, last, floor(FloorTask::Last));

            desk.beginDocument(cashingDate);
            const Cost select = costOf(relay, [&] {
                desk.chooseAccount(benchAccount);
                desk.showHeader();
                check(desk.lines().recordCount() == candidates, QStringLiteral("candidates missing"));
            });
            rows << fetchRow(QStringLiteral("R3 select 5,000") + at, select, floor(FloorTask::Select));

            // The goal for one line counts requests only, so one run without delay is enough.
            if (delay.oneWay.count() == 0) {
                tickFirst(desk, 1);
                const Cost one = save(relay, desk);
                check(desk.messages().isEmpty(), desk.messages().join(u'\n'));
                Row row(QStringLiteral("R5 save 1 line") + at, costText(one));
                row.goal = QStringLiteral("<= %1 requests").arg(oneLineRequests);
                row.holds = one.requests <= oneLineRequests;
                rows << row;
                removeSaved(direct, desk.master().asString(QStringLiteral("MASTERBILLID")));
                // The saved document is gone, so the large save needs a new one with the account
                // chosen again.
                desk.beginDocument(cashingDate);
                desk.chooseAccount(benchAccount);
            }
            // The floor first: it finds no note held by another document.
            const Cost floorSave = floor(FloorTask::Save);
            desk.entry().setAllTicks(true);
            const Cost all = save(relay, desk);
            check(desk.messages().isEmpty(), desk.messages().join(u'\n'));
            // The count is in microseconds, so only the 10 ms delay is held to the time goal.
            rows << saveRow(QStringLiteral("R5 save 5,000 lines") + at, all, floorSave,
                            delay.oneWay.count() >= 10000);

            // Also clears the way for the next delay, whose save ticks the same lines again.
            const Cost removed = costOf(relay, [&] { desk.master().deleteRecord(); });
            check(desk.messages().size() == 1, QStringLiteral("the delete was not asked"));
            // The next round checks that no messages are waiting, so the delete's question must
            // not stay behind.
            desk.forgetMessages();
            Row row(QStringLiteral("R6 delete") + at, costText(removed));
            row.goal = QStringLiteral("(measured)");
            // There is no floor or limit for deleting, so the row always holds.
            row.holds = true;
            rows << row;
        }
    }
    return rows;
}

} // namespace redeem::bench
