// The saved record-set reader: any bytes give a table or an Error naming the
// file, and a table read is written and read back to the same table.

#include "fuzz_abort.h"
#include "platform/data/saved_record_set_format.h"
#include "platform/error.h"
#include "platform/text/big5.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

const QString where = QStringLiteral("Power.dat");

// The reader's own path from file bytes to a table.
redeem::data::RecordTable read(const QByteArray &bytes)
{
    const std::optional<QString> text = redeem::big5::decodeStrictly(bytes);
    if (!text)
        throw redeem::Error(where + QStringLiteral(": the file is not Big5 text"));
    return redeem::data::recordTableFromJson(text->toUtf8(), where);
}

bool sameTable(const redeem::data::RecordTable &a, const redeem::data::RecordTable &b)
{
    if (a.fields.size() != b.fields.size() || a.rows != b.rows)
        return false;
    for (qsizetype f = 0; f < a.fields.size(); ++f)
        if (a.fields[f].name != b.fields[f].name || a.fields[f].kind != b.fields[f].kind ||
            a.fields[f].size != b.fields[f].size)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace redeem;
    redeem::data::RecordTable table;
    try {
        table = read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const Error &error) {
        if (!error.message().startsWith(where))
            fuzz::broken("a refusal names the file", error.message());
        return 0;
    }
    const QByteArray written = big5::encode(QString::fromUtf8(data::recordTableToJson(table, where)), where);
    if (!sameTable(read(written), table))
        fuzz::broken("a table read is written back unchanged", QString::fromLatin1(written));
    return 0;
}
