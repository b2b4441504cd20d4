#pragma once
// Big5 (code page 950) at the edges: the database, the settings files and
// the saved record sets all hold Big5 bytes; inside, text is QString.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace redeem::big5 {

// Whether Big5 leaves the text as it is, one byte a character: plain ASCII.
bool isAscii(const QString &text);
bool isAscii(QByteArrayView bytes);

// Encodes text as Big5. A character that Big5 cannot hold raises an Error
// naming the character and `where` the text was going, never a silent '?'.
QByteArray encode(const QString &text, const QString &where);
// Encodes text as Big5; none when a character cannot be written in Big5.
std::optional<QByteArray> encodeStrictly(const QString &text);

// Decodes Big5 bytes. Bytes that are not Big5 decode to the replacement
// character rather than failing: stored data must always stay readable.
QString decode(const QByteArray &bytes);

// Decodes bytes that must be Big5, such as a whole file; empty when any of
// them is not, a broken last character included.
std::optional<QString> decodeStrictly(const QByteArray &bytes);

} // namespace redeem::big5
