#pragma once

#include "platform/error.h"

namespace redeem::statements {

// A statement file that cannot be read as its format: the message names the
// file, and the line where the reader knows it.
class StatementError : public Error {
  public:
    StatementError(const QString &path, const QString &problem, int line = 0)
        : Error(line > 0 ? QStringLiteral("對帳單檔案 %1 第 %2 行: %3").arg(path).arg(line).arg(problem)
                         : QStringLiteral("對帳單檔案 %1: %2").arg(path, problem))
    {
    }
};

} // namespace redeem::statements
