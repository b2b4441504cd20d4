// The settings-file reader and its one-key writer. The first line of the
// input names a section, a key and a value (separated by tabs), the rest is
// the file. Any file is read without failing; a key that may be written reads
// back as written, and writing it changes no other value of the file.

#include "fuzz_abort.h"
#include "platform/error.h"
#include "platform/settings/blank_text.h"
#include "platform/settings/ini_document.h"
#include "platform/settings/profile_integer.h"
#include "platform/text/big5.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

namespace {

using redeem::settings::IniDocument;

// Names the other keys of the file are looked up by: the known ones of the
// host directory and whatever the file's own lines hold before an '='.
QList<QPair<QString, QString>> probes(const QByteArray &file)
{
    QList<QPair<QString, QString>> found{{QStringLiteral("FormRedeem"), QStringLiteral("acc_check")},
                                         {QStringLiteral("privite"), QStringLiteral("USERID")},
                                         {QStringLiteral("Orbis"), QStringLiteral("Database")}};
    QString section;
    for (const QByteArray &line : file.split('\n')) {
        const QString text = redeem::big5::decode(line);
        const QStringView trimmed = redeem::settings::trimmedBlanks(text);
        if (trimmed.startsWith(u'[') && trimmed.lastIndexOf(u']') > 0)
            section =
                redeem::settings::trimmedBlanks(trimmed.sliced(1, trimmed.lastIndexOf(u']') - 1)).toString();
        else if (const qsizetype equals = trimmed.indexOf(u'='); equals > 0 && found.size() < 32)
            found.append({section, redeem::settings::trimmedBlanks(trimmed.first(equals)).toString()});
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace redeem;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QList<QByteArray> order = (newline < 0 ? input : input.first(newline)).split('\t');
    const QByteArray file = newline < 0 ? QByteArray() : input.sliced(newline + 1);

    const IniDocument document(file);
    const QList<QPair<QString, QString>> keys = probes(file);
    QList<std::optional<QString>> before;
    for (const auto &[section, key] : keys) {
        before.append(document.value(section, key));
        if (before.back())
            settings::parseProfileInteger(*before.back());
    }
    if (order.size() != 3)
        return 0;

    const QString section = big5::decode(order[0]);
    const QString key = big5::decode(order[1]);
    const QString value = big5::decode(order[2]);
    QByteArray written;
    try {
        written = document.withValue(section, key, value, QStringLiteral("Bill.ini"));
    } catch (const Error &error) {
        if (!error.message().startsWith(QStringLiteral("Bill.ini")))
            fuzz::broken("a refusal names the file", error.message());
        return 0;
    }
    const IniDocument after(written);
    if (after.value(section, key) != settings::trimmedBlanks(value).toString())
        fuzz::broken("a written key reads back", QString::fromLatin1(written.toHex()));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const auto &[otherSection, otherKey] = keys[i];
        const bool same = otherSection.compare(section, Qt::CaseInsensitive) == 0 &&
                          otherKey.compare(key, Qt::CaseInsensitive) == 0;
        if (!same && after.value(otherSection, otherKey) != before[i])
            fuzz::broken("writing one key leaves the others", QString::fromLatin1(written.toHex()));
    }
    return 0;
}
