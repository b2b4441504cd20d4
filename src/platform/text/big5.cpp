#include "platform/text/big5.h"

#include "platform/error.h"

#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <mutex>

namespace redeem::big5 {
namespace {

// ICU's "Big5" table carries the code page 950 additions (€ A3E1, 碁 F9D6);
// the name "cp950" would select IBM-950, which lacks them.
constexpr const char *codecName = "Big5";

// The Big5 form of texts that are not plain ASCII, kept as they are met:
// such texts repeat (a payee's name on each of its notes), and opening a
// converter costs more than converting most of them. Emptied when full.
class EncodedTexts {
  public:
    std::optional<QByteArray> find(const QString &text)
    {
        const std::lock_guard lock(mutex_);
        const auto found = known_.constFind(text);
        return found == known_.constEnd() ? std::nullopt : std::optional<QByteArray>(*found);
    }

    void keep(const QString &text, const QByteArray &bytes)
    {
        const std::lock_guard lock(mutex_);
        if (known_.size() >= keptTexts)
            known_.clear();
        known_.insert(text, bytes);
    }

  private:
    static constexpr qsizetype keptTexts = 4096;
    std::mutex mutex_;
    QHash<QString, QByteArray> known_;
};

EncodedTexts &encodedTexts()
{
    static EncodedTexts texts;
    return texts;
}

QString firstUnrepresentable(const QString &text)
{
    for (int i = 0; i < text.size();) {
        const int width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(i, width);
        QStringEncoder probe(codecName, QStringEncoder::Flag::Stateless);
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

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::optional<QByteArray> encodeStrictly(const QString &text)
{
    // Codes, dates and amounts are plain ASCII, which Big5 leaves as it is.
    if (isAscii(text))
        return text.toLatin1();
    if (std::optional<QByteArray> known = encodedTexts().find(text))
        return known;
    // Stateless: a high surrogate at the end, half of a character, is an
    // error rather than a character left waiting for its other half.
    QStringEncoder encoder(codecName, QStringEncoder::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    encodedTexts().keep(text, bytes);
    return bytes;
}

QByteArray encode(const QString &text, const QString &where)
{
    if (std::optional<QByteArray> bytes = encodeStrictly(text))
        return *std::move(bytes);
    const QString bad = firstUnrepresentable(text);
    // Half a character has no code point of its own: name the half.
    const uint code = bad.size() == 1 ? bad.front().unicode() : bad.isEmpty() ? 0 : bad.toUcs4().value(0);
    throw Error(QStringLiteral("%1: the character \"%2\" (U+%3) cannot be written in Big5")
                    .arg(where, bad, QString::number(code, 16).toUpper().rightJustified(4, u'0')));
}

QString decode(const QByteArray &bytes)
{
    // Most stored values are codes, dates and numbers in plain ASCII.
    if (isAscii(QByteArrayView(bytes)))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(codecName, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    // The converter drops a lead byte at the very end without a trace. A line
    // break, which is never the second byte of a character, behind it turns
    // it into a replacement character, so that the value shows it is broken.
    QStringDecoder marking(codecName, QStringDecoder::Flag::Stateless);
    QString marked = marking.decode(bytes + '\n');
    marked.chop(1);
    return marked;
}

std::optional<QString> decodeStrictly(const QByteArray &bytes)
{
    if (isAscii(QByteArrayView(bytes)))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(codecName, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace redeem::big5
