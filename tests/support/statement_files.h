#pragma once
// Small bank statements written by the tests, the same entries in each
// format the cashing window reads.

#include "statements/csv_profile.h"
#include "statements/statement_format.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace redeem::testsupport {

struct WrittenEntry {
    QString chequeNumber; // empty: an entry that pays no cheque
    double amount = 0;    // paid out; negative for money coming in
    QString bookingDate;  // "YYYY/MM/DD"
};

// The CSV profile the written CSV statements follow: a Big5 file with a
// title line, the payee in column 2, amounts grouped by thousands, and the
// columns the profile names. The other formats are of account
// 004-001-123456 in TWD.
statements::CsvProfile writtenCsvProfile();

QByteArray statementBytes(statements::StatementFormat format, const QList<WrittenEntry> &entries);

// Writes the statement into `directory` and returns the file's path.
QString writeStatement(const QString &directory, statements::StatementFormat format,
                       const QList<WrittenEntry> &entries);

} // namespace redeem::testsupport
