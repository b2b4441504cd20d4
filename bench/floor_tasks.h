#pragma once
// The floor of each task: the same database work done through Firebird's
// own interface with nothing of ours around it, in whichever engine set-up
// the process runs.

#include "platform/sql/connection_params.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace redeem::bench {

// What the floor's tasks need to know of the benchmark's data; written to a
// file for a floor in another process.
struct FloorPlan {
    qint64 documents = 0;          // stored headers
    QByteArray firstDocument;      // the first header by number: its lines load on opening
    QByteArray lastDocument;       // the last header by number
    qint64 lastDocumentLines = 0;  //   and its lines
    qint64 candidates = 0;         // the bench account's open notes
    QList<QList<QVariant>> ticked; // what a save of every candidate inserts, the number left out

    void write(const QString &path) const;
    static FloorPlan read(const QString &path);
};

enum class FloorTask { Open, Last, Select, Save };

const char *taskName(FloorTask task);
FloorTask taskNamed(const QByteArray &name);

class RawClient;

class FloorTasks {
  public:
    FloorTasks(const sql::ConnectionParams &params, FloorPlan plan);
    ~FloorTasks();

    // The seconds of the task's database work. Opening attaches anew, as a
    // window opens on its own connection; a save takes its rows out again
    // afterwards, outside the clock.
    double seconds(FloorTask task);

  private:
    sql::ConnectionParams params_;
    FloorPlan plan_;
    // The attachment of every task but opening, kept as a window keeps its own.
    std::unique_ptr<RawClient> kept_;
    int saves_ = 0;
};

} // namespace redeem::bench
