#pragma once
// Errors of the module: raised as exceptions, caught only by the command
// guard at the edge of the event loop (and by ShowForm).

#include "platform/diagnosis.h"

#include <QString>
#include <stdexcept>

namespace redeem {

// An error that ends the running command and is shown in the error box.
class Error : public std::runtime_error {
  public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const noexcept { return message_; }
    // What the system itself said, for the details of the box and the log:
    // here the message; a database error adds its codes.
    virtual Diagnosis diagnosis() const { return Diagnosis{message_, {}, {}, 0}; }

  private:
    QString message_;
};

// What the system said about any failure: an Error's own diagnosis, or the
// text of another exception.
inline Diagnosis diagnosisOf(const std::exception &failure)
{
    if (const auto *error = dynamic_cast<const Error *>(&failure))
        return error->diagnosis();
    return Diagnosis{QString::fromLocal8Bit(failure.what()), {}, {}, 0};
}

// Ends the running command without any box; the refusal was already shown.
class SilentAbort : public std::exception {
  public:
    const char *what() const noexcept override { return "silent abort"; }
};

} // namespace redeem
