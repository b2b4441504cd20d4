#pragma once

#include "statements/csv_profile.h"
#include "statements/statement_entry.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace redeem::statements {

// A cell of a CSV line or a spreadsheet row: its text, and whether the
// spreadsheet holds it as a number (a date as its serial number, an amount
// with a decimal point and no grouping).
struct Cell {
    QString text;
    bool number = false;
};

// The date `text` written in `format` (Y, M and D mark the digits; a run
// followed by a separator may hold fewer or more digits, as "115/1/5"
// does), the year of the Republic of China when `rocYears`; empty when it
// does not read so.
std::optional<QDate> readProfileDate(const QString &text, const QString &format, bool rocYears);

// The rows of a CSV file or a spreadsheet read by the account's profile
// into statement entries: a row with a cheque number and money paid out
// pays a cheque; any other row (a deposit, even of a cheque, a fee, a
// transfer) is another entry; a row whose amount or date does not read in
// the profile's way is kept as unreadable with its line.
class ProfileRows {
  public:
    ProfileRows(const CsvProfile &profile, QString path, bool spreadsheet);
    // Makes room for about `rows` entries at once, where the reader can
    // count them beforehand, so that the list never holds room to spare.
    void expect(qsizetype rows) { statement_.entries.reserve(rows); }
    // A row that cannot be read at all, and why.
    void addUnreadable(int line, const QString &problem);

    void add(int line, const QList<Cell> &cells);
    // The statement; raises a StatementError when no row holds every
    // column the profile names, or the file holds no entry.
    Statement finish();

  private:
    StatementEntry read(const QList<Cell> &cells) const;
    std::optional<Cents> amount(const Cell &cell) const;

    CsvProfile profile_;
    QString path_;
    bool spreadsheet_;
    int lastColumn_;
    Statement statement_;
    EntryKeeper keeper_;
    int fitting_ = 0;
    int shortLine_ = 0;
    int shortFields_ = 0;
};

} // namespace redeem::statements
