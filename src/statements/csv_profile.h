#pragma once

#include <QChar>
#include <QString>

namespace redeem::statements {

// How a bank's online service lays out its CSV export: which columns hold
// what the cashing needs, the text encoding and the separator. The clerk
// says so once per account; nothing is guessed from the file.
struct CsvProfile {
    enum class Encoding { Big5, Utf8 };

    int chequeColumn = 1; // columns count from 1
    int amountColumn = 2;
    int dateColumn = 3;
    Encoding encoding = Encoding::Big5;
    QChar separator = u',';
    int headerLines = 1; // title lines above the first entry
    QString dateFormat = QStringLiteral("YYYY/MM/DD"); // Y, M, D mark the digits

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

  private:
    QString path_;
};

} // namespace redeem::statements
