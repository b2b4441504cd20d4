#pragma once

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>

namespace redeem::dialogs {

// The date separator of the user's regional settings. Linux keeps no
// separator of its own, so it is read from the short date format of the
// locale (QLocale::system() follows LC_ALL, then LC_TIME, then LANG): the
// first mark in it that is not a letter, digit, blank or quote, such as "."
// for de_DE or "-" for nl_NL; "/" when the format has none, as in the C locale.
QChar regionalDateSeparator(const QLocale &locale);

// `date` written after `picture`, in which "YYYY" stands for the four-digit
// year, "MM" for the two-digit month, "DD" for the two-digit day and "/" for
// `separator`; every other character is copied as it stands.
QString formatDateText(QDate date, const QString &picture, QChar separator);

} // namespace redeem::dialogs
