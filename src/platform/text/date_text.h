#pragma once
// Dates as the suite writes them: "YYYY/MM/DD", where "/" stands for the
// user's regional date separator.

#include <QChar>
#include <QDate>
#include <QString>
#include <optional>

namespace redeem::text {

// The user's regional date separator: the first character of the default
// locale's short date format that is not part of a year, month or day
// field ("/" for the C locale and zh_TW, "." for de_DE). The default locale
// follows LC_ALL / LC_TIME / LANG; tests change it with QLocale::setDefault.
QChar dateSeparator();

// `format` with "YYYY" replaced by the four-digit year, "MM" by the
// two-digit month, "DD" by the two-digit day and every "/" by the regional
// separator; other characters are kept.
QString formatDate(const QDate &date, const QString &format);

// A text that reads as a calendar date in year/month/day order, its parts
// split at the regional separator; blanks around the numbers are ignored
// ("2024/ 5/ 7"). No date when a part is missing, not a number, or the
// day does not exist.
std::optional<QDate> readDate(const QString &text);

} // namespace redeem::text
