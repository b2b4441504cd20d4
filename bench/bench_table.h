#pragma once
// The one table the benchmarks print: each task with what ours took, its
// floor in the module's own engine set-up and in Firebird's default one, and
// the two ratios.

#include "measure.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace redeem::bench {

struct Row {
    Row() = default;
    explicit Row(QString taskName, QString oursValue = QString())
        : task(std::move(taskName)), ours(std::move(oursValue))
    {
    }

    QString task;
    QString ours;
    QString ownFloor = QStringLiteral("-");
    QString defaultFloor = QStringLiteral("-");
    QString ownRatio = QStringLiteral("-");
    QString defaultRatio = QStringLiteral("-");
    QString goal;
    bool holds = false;
};

// Goals as ratios to the two floors; a missing one is not asked.
struct RatioGoals {
    std::optional<double> own;
    std::optional<double> byDefault;
};

QString seconds(double value);
QString megabytes(qint64 bytes);
QString times(double ratio);

// A timed task measured in turns with both floors, ours first, then the own
// set-up's floor and the default set-up's; `mostSeconds`, when given, is a
// goal in seconds besides the ratios.
Row timedRow(const QString &task, const Turns &turns, RatioGoals goals,
             std::optional<double> mostSeconds = std::nullopt);

void printTable(const QString &title, const QList<Row> &rows);

} // namespace redeem::bench
