#pragma once

#include "platform/error.h"

#include <QString>

namespace redeem::data {

// An error raised by a record set itself: its text is shown behind the
// record set's name, a colon and a blank, so the user sees which set refused.
class RecordSetError : public Error {
  public:
    RecordSetError(const QString &recordSetName, const QString &text)
        : Error(recordSetName + QStringLiteral(": ") + text), text_(text)
    {
    }
    // The text without the record set's name.
    const QString &text() const noexcept { return text_; }

  private:
    QString text_;
};

} // namespace redeem::data
