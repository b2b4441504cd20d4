/*
 * Splits the file's bytes into lines, decodes each by itself, cuts it into fields and hands these
 * to ProfileRows, which builds the statement. Line numbers count from the top of the file, title
 * lines included, so that messages point to the line a reader sees. A line that does not decode
 * costs one entry, and the reading goes on.
 */
#include "statements/csv_reader.h"

#include "platform/text/big5.h"
#include "statements/profile_rows.h"
#include "statements/statement_errors.h"

#include <QStringDecoder>

namespace redeem::statements {
namespace {

std::optional<QString> decodeLine(const QByteArray &line, CsvProfile::Encoding encoding)
{
    if (encoding == CsvProfile::Encoding::Big5)
        return big5::decodeStrictly(line);
    // Each line is decoded as a complete text, so a character cut off at its end counts as an
    // error and is not held over for the next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(line);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The fields of one line; a quoted field may hold the separator, and two
// quotes within it stand for one.
QList<Cell> fieldsOf(const QString &line, QChar separator)
{
    // Starting with one field keeps last() valid; an empty line therefore gives one empty cell.
    QList<Cell> fields(1);
    bool quoted = false;
    for (qsizetype index = 0; index < line.size(); ++index) {
        const QChar character = line[index];
        if (character == u'"') {
            // With a comma as separator, "1,234",x gives 1,234 and x, while "a""b" gives a"b: the
            // second quote of the pair is taken and skipped by ++index.
            if (quoted && index + 1 < line.size() && line[index + 1] == u'"')
                fields.last().text += line[++index];
            else
                quoted = !quoted;
        } else if (character == separator && !quoted) {
            fields.append(Cell());
        } else {
            fields.last().text += character;
        }
    }
    return fields;
}

} // namespace

Statement readCsv(const QByteArray &bytes, const CsvProfile &profile, const QString &path,
                  const ReadProgress &progress)
{
    ProfileRows rows(profile, path, false);
    rows.expect(bytes.count('\n') + 1 - profile.headerLines);
    qsizetype start = 0;
    int number = 0;
    // A line in another encoding is one entry that cannot be read; a file in
    // which no entry's line reads is in another encoding altogether.
    int decoded = 0;
    int firstUndecoded = 0;
    const QString undecoded = QStringLiteral("不是 %1 編碼的文字").arg(encodingName(profile.encoding));
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // Cutting before decoding is possible because neither Big5 nor UTF-8 uses the newline byte
        // inside a longer character.
        QByteArray raw = bytes.mid(start, end - start);
        start = end + 1;
        ++number;
        if (progress && number % progressStep == 0)
            progress(start, bytes.size());
        if (raw.endsWith('\r'))
            raw.chop(1);
        // The byte order mark would otherwise stick to the first cell when the profile has no
        // title lines.
        if (number == 1 && raw.startsWith("\xEF\xBB\xBF"))
            raw.remove(0, 3);
        if (number <= profile.headerLines)
            continue;
        const std::optional<QString> line = decodeLine(raw, profile.encoding);
        if (!line) {
            if (firstUndecoded == 0)
                firstUndecoded = number;
            rows.addUnreadable(number, undecoded);
            continue;
        }
        ++decoded;
        rows.add(number, fieldsOf(*line, profile.separator));
    }
    // Title lines are skipped before decoding and count for neither side, so a file of titles only
    // goes on to finish().
    if (decoded == 0 && firstUndecoded > 0)
        throw StatementError(path, undecoded, firstUndecoded);
    return rows.finish();
}

} // namespace redeem::statements
