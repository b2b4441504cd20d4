#include "measure.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <vector>

namespace redeem::bench {

namespace {

double timed(const std::function<void()> &work, const std::function<void()> &prepare)
{
    if (prepare)
        prepare();
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
        seconds.push_back(timed(work, prepare));
    return median(seconds);
}

std::pair<double, double> medianSecondsInTurns(int runs, const std::function<void()> &ours,
                                               const std::function<void()> &floor,
                                               const std::function<void()> &prepare)
{
    std::vector<double> oursSeconds;
    std::vector<double> floorSeconds;
    for (int run = 0; run < runs; ++run) {
        oursSeconds.push_back(timed(ours, prepare));
        floorSeconds.push_back(timed(floor, prepare));
    }
    return {median(oursSeconds), median(floorSeconds)};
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
