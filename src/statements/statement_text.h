#pragma once

#include <QByteArray>
#include <QString>

namespace redeem::statements {

// The text of an MT940 or OFX file: UTF-8 where the bytes are UTF-8 (a byte
// order mark dropped), Big5 where they are Big5, as the banks here write
// their remarks, and Latin-1 otherwise, so that every byte reads as one
// character and nothing fails to decode.
QString statementText(const QByteArray &bytes);

} // namespace redeem::statements
