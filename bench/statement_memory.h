#pragma once

#include "bench_table.h"

#include <QList>
#include <QString>

namespace redeem::bench {

// What reading a large bank statement costs in each format the window
// reads: a file of about `megabytes` written as banks write them, read in a
// process of its own (`program --statement-memory PATH FORMAT`) so that the
// peak of its resident memory is the reading's alone. One row a format;
// each holds when the memory the reading took stays within a few times the
// file's size.
QList<Row> statementMemoryRows(const QString &program, int megabytes);

// The child's part: reads the statement at `path` in the format named
// `format` and prints its resident peak before and after, and the entries.
int statementMemoryChild(const QString &path, const QString &format);

} // namespace redeem::bench
