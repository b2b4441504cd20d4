#pragma once

#include <QChar>
#include <QString>

namespace redeem::statements {

// How a bank lays out its CSV export or spreadsheet download: which columns
// hold what the cashing needs, how amounts and dates are written, the text
// encoding and the separator. The clerk says so once per account; nothing
// is guessed from the file.
struct CsvProfile {
    enum class Encoding { Big5, Utf8 };
    // Whether one column holds every amount, money paid out with a minus,
    // or one column holds what was paid out and another what came in.
    enum class Amounts { Withdrawals, Signed };

    int chequeColumn = 1;  // columns count from 1
    int amountColumn = 2;  // paid out; with Signed, every amount
    int depositColumn = 0; // what came in, with Withdrawals; 0: none
    int dateColumn = 3;
    Encoding encoding = Encoding::Big5;
    QChar separator = u',';
    int headerLines = 1;                               // title lines above the first entry
    QString dateFormat = QStringLiteral("YYYY/MM/DD"); // Y, M, D mark the digits
    bool rocYears = false; // the years are of the Republic of China (民國 year + 1911)
    QChar decimalMark = u'.';
    QChar thousandsMark = u','; // a null QChar: none
    Amounts amounts = Amounts::Withdrawals;
    int sheet = 1; // of a spreadsheet, counting from 1

    bool operator==(const CsvProfile &) const = default;
};

QString encodingName(CsvProfile::Encoding encoding);

// The profiles of the accounts, kept in the host directory's file
// `Statement.ini`, one section per account.
class CsvProfileFile {
  public:
    explicit CsvProfileFile(QString hostDirectory);

    // The account's profile; the defaults when none was saved.
    CsvProfile load(const QString &account) const;
    void save(const QString &account, const CsvProfile &profile) const;
    // The site's column of CHKPAY holding the number printed on the
    // cheques, in upper case: [Cheques] NumberColumn, "ID" when unset.
    QString chequeNumberColumn() const;

  private:
    QString path_;
};

} // namespace redeem::statements
