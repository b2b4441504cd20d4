#pragma once

#include "statements/csv_profile.h"
#include "statements/statement_entry.h"

#include <QByteArray>
#include <QString>

namespace redeem::statements {

// MT940, OFX and CSV statements, read by AqBanking's importers (the ones
// GnuCash and KMyMoney import through). Each read runs AqBanking on a
// throwaway settings folder of its own, so it neither needs nor touches a
// user's AqBanking set-up. Errors name `path`.
Statement importMt940(const QByteArray &bytes, const QString &path);
Statement importOfx(const QByteArray &bytes, const QString &path);
// `utf8` is the file already decoded by the profile's encoding.
Statement importCsv(const QByteArray &utf8, const CsvProfile &profile, const QString &path);

} // namespace redeem::statements
