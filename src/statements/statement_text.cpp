/*
 * Decodes a statement's bytes by trying one encoding after another until one fits.
 */
#include "statements/statement_text.h"

#include "platform/text/big5.h"

#include <QStringDecoder>

namespace redeem::statements {

QString statementText(const QByteArray &bytes)
{
    // Stateless makes a character cut off at the end count as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    if (std::optional<QString> big5 = big5::decodeStrictly(bytes))
        return *big5;
    return QString::fromLatin1(bytes);
}

} // namespace redeem::statements
