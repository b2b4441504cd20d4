#include "statements/statement_reading.h"

#include "platform/text/big5.h"
#include "statements/aqbanking_import.h"
#include "statements/camt053_reader.h"
#include "statements/statement_errors.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace redeem::statements {
namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StatementError(path, QStringLiteral("無法開啟: %1").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty())
        throw StatementError(path, QStringLiteral("檔案是空的"));
    return bytes;
}

std::optional<QString> decodeLine(const QByteArray &line, CsvProfile::Encoding encoding)
{
    if (encoding == CsvProfile::Encoding::Big5)
        return big5::decodeStrictly(line);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(line);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The fields of one line, counted with the profile's separator; a quoted
// field may hold the separator.
int fieldCount(const QString &line, QChar separator)
{
    int fields = 1;
    bool quoted = false;
    for (const QChar character : line) {
        if (character == u'"')
            quoted = !quoted;
        else if (character == separator && !quoted)
            ++fields;
    }
    return fields;
}

// The file decoded line by line by the profile's encoding, each data line
// checked to hold every column the profile names: the importer would pass
// over such a line without a word.
QByteArray checkedUtf8(const QByteArray &bytes, const CsvProfile &profile, const QString &path)
{
    const int lastColumn = std::max({profile.chequeColumn, profile.amountColumn, profile.dateColumn});
    const QList<QByteArray> lines = bytes.split('\n');
    QStringList decoded;
    for (int index = 0; index < lines.size(); ++index) {
        QByteArray raw = lines[index];
        if (raw.endsWith('\r'))
            raw.chop(1);
        const std::optional<QString> line = decodeLine(raw, profile.encoding);
        if (!line)
            throw StatementError(path, QStringLiteral("不是 %1 編碼的文字").arg(encodingName(profile.encoding)),
                                 index + 1);
        if (index >= profile.headerLines && !line->trimmed().isEmpty()) {
            const int fields = fieldCount(*line, profile.separator);
            if (fields < lastColumn)
                throw StatementError(path,
                                     QStringLiteral("只有 %1 欄, 欄位設定卻指定第 %2 欄").arg(fields).arg(lastColumn),
                                     index + 1);
        }
        decoded << *line;
    }
    return decoded.join(u'\n').toUtf8();
}

} // namespace

Statement readStatement(const QString &path, StatementFormat format, const CsvProfile &profile)
{
    const QByteArray bytes = readBytes(path);
    switch (format) {
    case StatementFormat::Camt053:
        return readCamt053(bytes, path);
    case StatementFormat::Mt940:
        return importMt940(bytes, path);
    case StatementFormat::Ofx:
        return importOfx(bytes, path);
    case StatementFormat::Csv:
        return importCsv(checkedUtf8(bytes, profile, path), profile, path);
    }
    throw StatementError(path, QStringLiteral("未知的對帳單格式"));
}

} // namespace redeem::statements
