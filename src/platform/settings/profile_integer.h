#pragma once

#include <QStringView>

#include <optional>

namespace redeem::settings {

// Reads an integer as the suite's settings files hold it: blanks around it are
// ignored, an optional sign, then decimal digits or "0x"/"0X" and hexadecimal
// digits. Text after the number is ignored ("12abc" is 12), as the system's own
// profile reader does. No digits at all, or a number outside a 32-bit integer,
// is not a number: the caller's default applies.
std::optional<int> parseProfileInteger(QStringView text);

} // namespace redeem::settings
