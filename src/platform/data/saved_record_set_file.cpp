#include "platform/data/saved_record_set_file.h"

#include "platform/data/saved_record_set_format.h"
#include "platform/error.h"
#include "platform/text/big5.h"

#include <QFile>
#include <QSaveFile>
#include <optional>

namespace redeem::data {
RecordTable readSavedRecordSet(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        throw Error(QStringLiteral("%1: the file does not exist").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: the file cannot be read (%2)").arg(path, file.errorString()));
    // Unlike stored database texts, a saved record set whose bytes are not
    // Big5 is refused rather than shown with replacement characters.
    const std::optional<QString> text = big5::decodeStrictly(file.readAll());
    if (!text)
        throw Error(QStringLiteral("%1: the file is not Big5 text").arg(path));
    return recordTableFromJson(text->toUtf8(), path);
}

void writeSavedRecordSet(const QString &path, const RecordTable &table)
{
    const QByteArray bytes = big5::encode(QString::fromUtf8(recordTableToJson(table, path)), path);
    // Unbuffered, so that a disk without room fails the write itself: a
    // buffered write that fails only as the file is committed was measured
    // to replace the old file with the part that fitted.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() ||
        !file.commit())
        throw Error(QStringLiteral("%1: the file cannot be written (%2)").arg(path, file.errorString()));
}

void requireFields(const RecordTable &table, const QStringList &names, const QString &path)
{
    for (const QString &name : names)
        if (table.indexOf(name) < 0)
            throw Error(QStringLiteral("%1: the field \"%2\" is missing").arg(path, name));
}

} // namespace redeem::data
