/*
 * Turns rows of cells into statement entries by the columns and marks of one profile. A reader
 * passes its rows to add(), or to addUnreadable() where it has no cells to give, then calls
 * finish(). add() checks a row's width before read() picks out the cheque number, amount and date,
 * because read() indexes the cells unchecked. The counters kept on the way let finish() refuse a
 * file that is too narrow for the profile. finish() moves the statement out, so it comes last and
 * once.
 */
#include "statements/profile_rows.h"

#include "statements/amount_text.h"
#include "statements/statement_errors.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace redeem::statements {
namespace {

bool isDigitMark(QChar character)
{
    return character == u'Y' || character == u'M' || character == u'D';
}

// Spreadsheets count days from 1899-12-30 (day 60 being the 29 February
// 1900 that never was).
QDate serialDate(const QString &text)
{
    bool ok = false;
    const double serial = text.toDouble(&ok);
    // Day 61 is 1 March 1900, the first from which the count agrees with the calendar; 2958465 is
    // 31 December 9999.
    if (!ok || serial < 61 || serial > 2958465)
        return {};
    // The fraction is the time of day: 45292.75 is 2024-01-01.
    return QDate(1899, 12, 30).addDays(qint64(std::floor(serial)));
}

} // namespace

// Walks the format and the text side by side: a character other than Y, M and D must stand in the
// text as it is, and a run of marks takes at most as many digits as it is long. With YYY/MM/DD and
// rocYears, "115/1/5" gives 115, 1 and 5, hence 2026-01-05.
std::optional<QDate> readProfileDate(const QString &text, const QString &format, bool rocYears)
{
    // Full-width digits and slashes become plain ones, so the format has to be written with the
    // plain ones.
    const QString written = text.normalized(QString::NormalizationForm_KC).trimmed();
    int values[3] = {-1, -1, -1}; // year, month, day
    qsizetype at = 0;
    for (qsizetype mark = 0; mark < format.size();) {
        const QChar letter = format[mark];
        if (!isDigitMark(letter)) {
            if (at >= written.size() || written[at] != letter)
                return std::nullopt;
            ++at;
            ++mark;
            continue;
        }
        qsizetype run = 0;
        while (mark + run < format.size() && format[mark + run] == letter)
            ++run;
        mark += run;
        // A month, a day or a year of the Republic of China followed by a
        // separator may be written with fewer digits ("115/1/5", "99/12/31");
        // a year of the common era has as many digits as the format says,
        // so that "115/12/31" is no year 0115.
        const bool exact =
            (mark < format.size() && isDigitMark(format[mark])) || (letter == u'Y' && !rocYears);
        qsizetype end = at;
        while (end < written.size() && written[end].isDigit() && end - at < run)
            ++end;
        if (end == at || (exact && end - at != run))
            return std::nullopt;
        const int value = written.mid(at, end - at).toInt();
        values[letter == u'Y' ? 0 : letter == u'M' ? 1 : 2] = value;
        at = end;
    }
    if (at != written.size() || values[0] < 0 || values[1] < 0 || values[2] < 0)
        return std::nullopt;
    // A common-era year below 100 is put in this century: 24 is 2024, 99 is 2099.
    int year = values[0];
    if (rocYears)
        year += 1911;
    else if (year < 100)
        year += 2000;
    const QDate date(year, values[1], values[2]);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

ProfileRows::ProfileRows(const CsvProfile &profile, QString path, bool spreadsheet)
    : profile_(profile), path_(std::move(path)), spreadsheet_(spreadsheet),
      lastColumn_(
          std::max({profile.chequeColumn, profile.amountColumn, profile.depositColumn, profile.dateColumn}))
{
}

void ProfileRows::add(int line, const QList<Cell> &cells)
{
    if (std::all_of(cells.begin(), cells.end(),
                    [](const Cell &cell) { return cell.text.trimmed().isEmpty(); }))
        return;
    StatementEntry entry;
    if (cells.size() < lastColumn_) {
        if (shortLine_ == 0) {
            shortLine_ = line;
            shortFields_ = int(cells.size());
        }
        entry.kind = EntryKind::Unreadable;
        entry.problem =
            QStringLiteral("只有 %1 欄, 欄位設定卻指定第 %2 欄").arg(cells.size()).arg(lastColumn_);
    } else {
        ++fitting_;
        entry = read(cells);
    }
    entry.line = line;
    keeper_.keep(statement_.entries, std::move(entry));
}

void ProfileRows::addUnreadable(int line, const QString &problem)
{
    StatementEntry entry;
    entry.kind = EntryKind::Unreadable;
    entry.problem = problem;
    entry.line = line;
    keeper_.keep(statement_.entries, std::move(entry));
}

std::optional<Cents> ProfileRows::amount(const Cell &cell) const
{
    // A spreadsheet holds a number as a double: its amount is that double
    // to the nearest cent.
    if (cell.number) {
        bool ok = false;
        const double stored = cell.text.toDouble(&ok);
        // The limit keeps the cents within 1e17, which a qint64 holds. Rounding mends what the
        // multiplication leaves: 0.29 * 100 comes to just under 29.
        if (!ok || !std::isfinite(stored) || std::fabs(stored) > 1e15)
            return std::nullopt;
        return Cents(std::llround(stored * 100));
    }
    return readCents(cell.text, profile_.decimalMark, profile_.thousandsMark);
}

// Needs at least lastColumn_ cells. Returning before a kind is set leaves the entry at Other, with
// amount 0 and no date.
StatementEntry ProfileRows::read(const QList<Cell> &cells) const
{
    StatementEntry entry;
    entry.chequeNumber = cells[profile_.chequeColumn - 1].text.trimmed();
    if (entry.chequeNumber.isEmpty())
        return entry; // pays no cheque
    const Cell &paid = cells[profile_.amountColumn - 1];
    if (paid.text.trimmed().isEmpty())
        return entry; // a deposit, with the number of a cheque paid in
    const std::optional<Cents> cents = amount(paid);
    if (!cents) {
        entry.kind = EntryKind::Unreadable;
        entry.problem = QStringLiteral("金額 '%1' 無法依欄位設定讀出").arg(paid.text.trimmed());
        return entry;
    }
    // With signed amounts only a negative one is paid out: -1250 cents become 1250. Otherwise an
    // amount other than 0 counts, whatever its sign.
    if (profile_.amounts == CsvProfile::Amounts::Signed ? *cents >= 0 : *cents == 0)
        return entry; // money coming in
    entry.amount = *cents < 0 ? -*cents : *cents;
    const Cell &date = cells[profile_.dateColumn - 1];
    // A number too large for a serial, such as 20240105, falls through to the profile's format and
    // can read as YYYYMMDD.
    const QDate serial = spreadsheet_ && date.number ? serialDate(date.text) : QDate();
    const std::optional<QDate> booked =
        serial.isValid() ? serial : readProfileDate(date.text, profile_.dateFormat, profile_.rocYears);
    if (!booked) {
        entry.kind = EntryKind::Unreadable;
        entry.problem = QStringLiteral("日期 '%1' 不合日期格式 %2%3")
                            .arg(date.text.trimmed(), profile_.rocYears ? QStringLiteral("民國 ") : QString(),
                                 profile_.dateFormat);
        return entry;
    }
    entry.bookingDate = booked->toString(QStringLiteral("yyyy/MM/dd"));
    entry.kind = EntryKind::ChequePayment;
    return entry;
}

Statement ProfileRows::finish()
{
    // A single row wide enough is taken as a sign that the profile suits the file, and narrower
    // rows then stay as unreadable entries; rows from addUnreadable() count neither way.
    if (fitting_ == 0 && shortLine_ > 0)
        throw StatementError(
            path_, QStringLiteral("只有 %1 欄, 欄位設定卻指定第 %2 欄").arg(shortFields_).arg(lastColumn_),
            shortLine_);
    if (statement_.entries.isEmpty())
        throw StatementError(path_, QStringLiteral("沒有任何對帳單項目"));
    statement_.rows = spreadsheet_;
    return std::move(statement_);
}

} // namespace redeem::statements
