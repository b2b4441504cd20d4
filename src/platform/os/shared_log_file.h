#pragma once

#include <QByteArray>
#include <QString>

namespace redeem::os {

// Appends `line` (one record, ending with '\n') to the log file `path`,
// which several processes append to at once. Each append holds an exclusive
// lock on the file (flock) and writes the whole line in one write(), so no
// line is torn or interleaved with another's. Once the file would grow past
// `maxBytes`, the appender that finds it so renames it to "<path>.1"
// (replacing an older one) under its lock and starts a new file; the others
// see that the name no longer leads to the file they locked and open it again,
// so no line goes to a file already rotated away. A line longer than
// `maxBytes` still goes to a file of its own. The file is created with the
// permissions the user's umask leaves of 0666, as the host directory's other
// shared files are.
//
// Returns false, with errno saying why, when the line could not be appended;
// a write cut short is taken back, so the file never ends with part of a line.
bool appendLine(const QString &path, const QByteArray &line, qint64 maxBytes);

// The name the file takes when it is rotated: "<path>.1".
QString rotatedLogPath(const QString &path);

} // namespace redeem::os
