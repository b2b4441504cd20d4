// Big5 at the edges: any bytes decode without failing; bytes accepted as
// strict Big5 give a text that encodes and decodes back to itself; any text
// either encodes or is refused with an error, never a silent '?'.

#include "fuzz_abort.h"
#include "platform/error.h"
#include "platform/text/big5.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace redeem;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString lenient = big5::decode(bytes);
    if (bytes.size() > 0 && lenient.isEmpty())
        fuzz::broken("decoding bytes gives text");

    if (const std::optional<QString> strict = big5::decodeStrictly(bytes)) {
        if (*strict != lenient)
            fuzz::broken("strict and lenient decoding agree on Big5 bytes", *strict);
        const QByteArray again = big5::encode(*strict, QStringLiteral("fuzz"));
        if (big5::decodeStrictly(again) != *strict)
            fuzz::broken("decoded Big5 encodes back to the same text", *strict);
    }

    // The same bytes as UTF-16 text, most of it outside Big5.
    const QString text(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    try {
        const QByteArray encoded = big5::encode(text, QStringLiteral("fuzz"));
        if (big5::decodeStrictly(encoded) != text)
            fuzz::broken("encoded text decodes back to itself", text);
    } catch (const Error &) {
        // Refused: a character that Big5 cannot hold.
    }
    return 0;
}
