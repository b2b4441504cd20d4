/*
 * Turns measured values into text and prints them as aligned rows of one table. `timedRow` takes
 * the medians and ratios of a measurement, formats them with `seconds` and `times`, and judges the
 * goals on the raw numbers. `printTable` then writes a heading and the rows, turning each row's
 * `holds` into yes or NO.
 */
#include "bench_table.h"

#include <cstdio>

namespace redeem::bench {

QString seconds(double value)
{
    // Below a tenth of a second the value is shown in milliseconds: 0.0421 gives "42.1 ms", while
    // 0.1 gives "0.100 s".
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

Row timedRow(const QString &task, const Turns &turns, RatioGoals goals, std::optional<double> mostSeconds)
{
    const double ours = turns.medians[0];
    const double ownRatio = turns.ratios[1];
    const double defaultRatio = turns.ratios[2];
    Row row(task, seconds(ours));
    row.ownFloor = seconds(turns.medians[1]);
    row.defaultFloor = seconds(turns.medians[2]);
    row.ownRatio = times(ownRatio);
    row.defaultRatio = times(defaultRatio);
    QStringList goal;
    // A row without goals holds. Each goal given can only turn this to false, and it compares
    // unrounded values: a ratio of 1.504 prints as 1.50x yet misses a goal of 1.5.
    row.holds = true;
    if (mostSeconds) {
        goal << QStringLiteral("<= %1").arg(seconds(*mostSeconds));
        row.holds = row.holds && ours <= *mostSeconds;
    }
    if (goals.own) {
        goal << QStringLiteral("own <= %1").arg(times(*goals.own));
        row.holds = row.holds && ownRatio <= *goals.own;
    }
    if (goals.byDefault) {
        goal << QStringLiteral("default <= %1").arg(times(*goals.byDefault));
        row.holds = row.holds && defaultRatio <= *goals.byDefault;
    }
    row.goal = goal.join(QStringLiteral(", "));
    return row;
}

void printTable(const QString &title, const QList<Row> &rows)
{
    const auto line = [](const Row &row, const QString &holds) {
        std::printf("%-36s %-32s %-11s %-11s %-7s %-8s %-38s %s\n", qPrintable(row.task), qPrintable(row.ours),
                    qPrintable(row.ownFloor), qPrintable(row.defaultFloor), qPrintable(row.ownRatio),
                    qPrintable(row.defaultRatio), qPrintable(row.goal), qPrintable(holds));
    };
    std::printf("\n%s\n", qPrintable(title));
    // The heading goes through the same lambda as the rows, so the column widths agree; its last
    // text is passed apart because `holds` is a bool.
    Row heading(QStringLiteral("task"), QStringLiteral("ours"));
    heading.ownFloor = QStringLiteral("floor own");
    heading.defaultFloor = QStringLiteral("floor dflt");
    heading.ownRatio = QStringLiteral("/own");
    heading.defaultRatio = QStringLiteral("/default");
    heading.goal = QStringLiteral("goal");
    line(heading, QStringLiteral("holds?"));
    for (const Row &row : rows)
        line(row, row.holds ? QStringLiteral("yes") : QStringLiteral("NO"));
    std::fflush(stdout);
}

} // namespace redeem::bench
