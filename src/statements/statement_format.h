#pragma once

#include <QList>
#include <QString>

namespace redeem::statements {

// The kinds of statement file the banks hand out.
enum class StatementFormat { Camt053, Mt940, Ofx, Csv };

// The formats in the order the clerk is offered them.
QList<StatementFormat> statementFormats();
// The format's name as the clerk knows it ("camt.053", "MT940", ...).
QString formatName(StatementFormat format);
// The format a file of this name is most likely in, by its extension;
// the clerk confirms or changes it before the file is read.
StatementFormat formatForFileName(const QString &path);

} // namespace redeem::statements
