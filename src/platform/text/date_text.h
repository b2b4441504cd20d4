#pragma once
// Dates as the suite writes them: "YYYY/MM/DD", where "/" stands for the
// user's regional date separator.

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace redeem::text {

// The user's regional date separator. Linux keeps no separator of its own,
// so it is read from the locale's short date format: its first mark that is
// not a letter, digit, blank or quote ("." for de_DE, "-" for nl_NL), and
// "/" where the format has none, as in the C locale. The default locale
// follows LC_ALL, else LC_TIME, else LANG; tests set it with QLocale::setDefault.
QChar dateSeparator(const QLocale &locale = QLocale());

// `date` written after `format`, in which "YYYY" stands for the four-digit
// year, "MM" for the two-digit month, "DD" for the two-digit day and "/" for
// the locale's date separator; every other character is copied as it stands.
QString formatDate(const QDate &date, const QString &format, const QLocale &locale = QLocale());

// A text that reads as a calendar date in year/month/day order, its parts
// split at the regional separator; blanks around the numbers are ignored
// ("2024/ 5/ 7"). No date when a part is missing, not a number, or the
// day does not exist.
std::optional<QDate> readDate(const QString &text);

} // namespace redeem::text
