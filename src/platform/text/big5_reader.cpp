#include "platform/text/big5_reader.h"

#include "platform/text/big5.h"

namespace redeem::big5 {

QString ValueReader::read(const char *bytes, qsizetype size)
{
    // Codes, dates and amounts are plain ASCII, which Big5 leaves as it is.
    if (isAscii(QByteArrayView(bytes, size)))
        return QString::fromLatin1(bytes, size);
    QString text = decoder_.decode(QByteArrayView(bytes, size));
    // Each value stands alone: a broken last character must not run into
    // the next value.
    decoder_.resetState();
    return text;
}

} // namespace redeem::big5
