#include "remote_tasks.h"

#include "bench_data.h"
#include "document_tasks.h"
#include "measure.h"

#include "platform/sql/connection.h"
#include "platform/sql/database_files.h"
#include "relay/tcp_relay.h"

#include <QStringList>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace redeem::bench {
namespace {

constexpr int candidates = 5000;
const BenchData remoteData{1000, 2, 5000, candidates};

sql::ConnectionParams through(const relay::TcpRelay &relay, sql::ConnectionParams params)
{
    // host/port:path
    const qsizetype colon = params.database.indexOf(u':');
    const QString host = params.database.left(params.database.indexOf(u'/'));
    params.database = QStringLiteral("%1/%2%3").arg(host).arg(relay.port()).arg(params.database.mid(colon));
    return params;
}

void check(bool ok, const QString &what)
{
    if (!ok)
        throw std::runtime_error(what.toStdString());
}

// What a task cost on the line: the requests it sent and its seconds.
struct Cost {
    std::int64_t requests = 0;
    double seconds = 0;
};

template <typename Work> Cost costOf(relay::TcpRelay &relay, Work &&work)
{
    const std::int64_t before = relay.clientRequests();
    const double taken = secondsOf(work);
    return {relay.clientRequests() - before, taken};
}

void tickFirst(DocumentDesk &desk, int lines)
{
    desk.entry().setAllTicks(false);
    for (int row = 1; row <= lines; ++row) {
        desk.lines().setRecordNumber(row);
        desk.entry().toggleTick();
    }
}

// F8 to the window showing the stored document.
[[maybe_unused]] Cost save(relay::TcpRelay &relay, DocumentDesk &desk)
{
    return costOf(relay, [&] {
        desk.master().post();
        desk.showHeader();
    });
}

void removeSaved(const sql::ConnectionParams &direct, const QString &number)
{
    sql::Connection cleaner(direct);
    cleaner.execute(QStringLiteral("delete from REDEEM_SUB where MASTERBILLID = :n"), {{"n", number}});
    cleaner.execute(QStringLiteral("delete from REDEEM_MASTER where MASTERBILLID = :n"), {{"n", number}});
}

sql::ConnectionParams benchDatabase(const sql::ConnectionParams &server)
{
    generateDatabase(server, remoteData);
    return server;
}

} // namespace

void printSaveRequests(const sql::ConnectionParams &server, const QList<int> &tickedLines)
{
    const sql::ConnectionParams direct = benchDatabase(server);
    relay::TcpRelay relay(direct.database.section(u':', 0, 0).section(u'/', 1).toInt());
    {
        DocumentDesk desk(through(relay, direct));
        desk.sets().open();
        for (const int lines : tickedLines) {
            desk.beginDocument(cashingDate);
            desk.chooseAccount(benchAccount);
            desk.showHeader();
            tickFirst(desk, lines);
            const std::int64_t before = relay.clientRequests();
            desk.master().post();
            const std::int64_t posted = relay.clientRequests() - before;
            desk.showHeader();
            std::printf("post %lld, header shown %lld\n", static_cast<long long>(posted),
                        static_cast<long long>(relay.clientRequests() - before - posted));
            const Cost cost{relay.clientRequests() - before, 0};
            check(desk.messages().isEmpty(), desk.messages().join(u'\n'));
            std::printf("save of %5d lines: %6lld requests, %.3f s\n", lines,
                        static_cast<long long>(cost.requests), cost.seconds);
            removeSaved(direct, desk.master().asString(QStringLiteral("MASTERBILLID")));
        }
    }
    sql::dropDatabase(direct);
}

QList<Row> remoteBenchmarks(const sql::ConnectionParams &)
{
    return {};
}

} // namespace redeem::bench
