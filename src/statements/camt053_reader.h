#pragma once

#include "statements/statement_entry.h"

#include <QByteArray>
#include <QString>

namespace redeem::statements {

// An ISO 20022 camt.053 statement (any version of the message), read with
// Qt's XML stream reader: AqBanking's camt importer reads only version
// 001.04 and drops the cheque number (TxDtls/Refs/ChqNb) of its entries.
// Errors name `path` and the line.
Statement readCamt053(const QByteArray &bytes, const QString &path);

} // namespace redeem::statements
