#include "measure.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace redeem::bench {

double secondsOf(const std::function<void()> &work, const std::function<void()> &prepare)
{
    if (prepare)
        prepare();
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

namespace {

double median(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

} // namespace

double medianSeconds(int runs, const std::function<void()> &work, const std::function<void()> &prepare)
{
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run)
        seconds.push_back(secondsOf(work, prepare));
    return median(seconds);
}

Turns timedInTurns(int runs, const std::vector<std::function<double()>> &contenders)
{
    std::vector<std::vector<double>> seconds(contenders.size());
    // The last contender goes first in every run, then the others, in
    // reverse order every other run: each of those follows the last one as
    // often as any other, and meets what it leaves behind (a process of its
    // own, its threads, the caches it filled) as often. Starting each run
    // with the next contender instead put the first one after the last in
    // two runs of three, the second in one.
    const std::size_t last = contenders.size() - 1;
    for (int run = 0; run < runs; ++run) {
        seconds[last].push_back(contenders[last]());
        for (std::size_t turn = 0; turn < last; ++turn) {
            const std::size_t contender = run % 2 == 0 ? turn : last - 1 - turn;
            seconds[contender].push_back(contenders[contender]());
        }
    }
    Turns turns;
    for (const std::vector<double> &each : seconds) {
        turns.medians.push_back(median(each));
        std::vector<double> ratios;
        for (std::size_t run = 0; run < each.size(); ++run)
            ratios.push_back(seconds.front()[run] / each[run]);
        turns.ratios.push_back(median(ratios));
    }
    return turns;
}

void check(bool ok, const QString &what)
{
    if (!ok)
        throw std::runtime_error(what.toStdString());
}

qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

} // namespace redeem::bench
