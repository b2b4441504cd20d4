#include "platform/text/big5.h"

#include "platform/error.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace redeem::big5 {
namespace {

// ICU's "Big5" table carries the code page 950 additions (€ A3E1, 碁 F9D6);
// the name "cp950" would select IBM-950, which lacks them.
constexpr const char *codecName = "Big5";

QString firstUnrepresentable(const QString &text)
{
    for (int i = 0; i < text.size();) {
        const int width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(i, width);
        QStringEncoder probe(codecName);
        // The conversion is lazy: only turning it into bytes runs it.
        const QByteArray unused = probe.encode(one);
        Q_UNUSED(unused)
        if (probe.hasError())
            return one;
        i += width;
    }
    return {};
}

} // namespace

std::optional<QByteArray> encodeStrictly(const QString &text)
{
    // Codes, dates and amounts are plain ASCII, which Big5 leaves as it is.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLatin1();
    QStringEncoder encoder(codecName);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

QByteArray encode(const QString &text, const QString &where)
{
    if (std::optional<QByteArray> bytes = encodeStrictly(text))
        return *std::move(bytes);
    const QString bad = firstUnrepresentable(text);
    const uint code = bad.isEmpty() ? 0 : bad.toUcs4().value(0);
    throw Error(QStringLiteral("%1: the character \"%2\" (U+%3) cannot be written in Big5")
                    .arg(where, bad, QString::number(code, 16).toUpper().rightJustified(4, u'0')));
}

QString decode(const QByteArray &bytes)
{
    // Stateless: a lone lead byte at the end becomes a replacement character
    // instead of waiting for a byte that never comes.
    QStringDecoder decoder(codecName, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

std::optional<QString> decodeStrictly(const QByteArray &bytes)
{
    QStringDecoder decoder(codecName, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace redeem::big5
