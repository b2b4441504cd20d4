/*
 * Opens a statement file, refuses it when it is too large, and hands it to the reader of the
 * chosen format. MT940, OFX and CSV files are read whole into memory, camt.053 goes as an open
 * file, and spreadsheets go by path. Blank files are refused here for all but the spreadsheets.
 */
#include "statements/statement_reading.h"

#include "statements/camt053_reader.h"
#include "statements/csv_reader.h"
#include "statements/mt940_reader.h"
#include "statements/ofx_reader.h"
#include "statements/spreadsheet_reader.h"
#include "statements/statement_errors.h"

#include <QFile>
#include <QLocale>

#include <algorithm>

namespace redeem::statements {
namespace {

// Opens the file, refusing at once one too large to be a statement.
void openChecked(QFile &file, const QString &path)
{
    if (!file.open(QIODevice::ReadOnly))
        throw StatementError(path, QStringLiteral("無法開啟: %1").arg(file.errorString()));
    // Checked before a byte is read, since readBytes() takes the whole file into memory.
    if (file.size() > largestStatementFile)
        throw StatementError(path,
                             QStringLiteral("檔案大小 %1 MB 超過上限 %2 MB, 不是可讀的對帳單")
                                 .arg(QLocale::c().toString(double(file.size()) / (1024 * 1024), 'f', 1))
                                 .arg(largestStatementFile / (1024 * 1024)));
}

bool blank(QByteArrayView bytes)
{
    // No bytes at all count as blank. The cast keeps a byte above 127 from turning negative where
    // char is signed.
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return QChar::isSpace(uchar(byte)); });
}

void refuseEmpty(const QString &path)
{
    throw StatementError(path, QStringLiteral("檔案是空的"));
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    openChecked(file, path);
    const QByteArray bytes = file.readAll();
    if (blank(bytes))
        refuseEmpty(path);
    return bytes;
}

// A file read as it streams by, never held whole: refused first when it
// holds nothing but blanks.
void openStreamed(QFile &file, const QString &path)
{
    openChecked(file, path);
    // Passes over blank chunks until one holds something or the file ends. The test for an empty
    // chunk must come first: blank() is true of it, and the loop would not end.
    QByteArray start;
    do
        start = file.read(64 * 1024);
    while (!start.isEmpty() && blank(start));
    if (start.isEmpty())
        refuseEmpty(path);
    file.seek(0);
}

} // namespace

Statement readStatement(const QString &path, StatementFormat format, const CsvProfile &profile,
                        const ReadProgress &progress)
{
    switch (format) {
    case StatementFormat::Camt053: {
        QFile file(path);
        openStreamed(file, path);
        return readCamt053(file, path, progress);
    }
    case StatementFormat::Mt940:
        return readMt940(readBytes(path), path, progress);
    case StatementFormat::Ofx:
        return readOfx(readBytes(path), path, progress);
    case StatementFormat::Csv:
        return readCsv(readBytes(path), profile, path, progress);
    case StatementFormat::Xlsx:
    case StatementFormat::Xls: {
        QFile file(path);
        // Opened just to check that it can be read and how large it is; the reader is given the
        // path, not this file.
        openChecked(file, path);
        file.close();
        return format == StatementFormat::Xlsx ? readXlsx(path, profile, progress)
                                               : readXls(path, profile, progress);
    }
    }
    throw StatementError(path, QStringLiteral("未知的對帳單格式"));
}

} // namespace redeem::statements
