#pragma once

#include <QList>
#include <QString>

namespace redeem::statements {

// The kinds of statement file the banks hand out.
enum class StatementFormat { Camt053, Mt940, Ofx, Csv, Xlsx, Xls };

// The formats in the order the clerk is offered them.
QList<StatementFormat> statementFormats();
// The format's name as the clerk knows it ("camt.053", "MT940", ...).
QString formatName(StatementFormat format);
// The format the file at `path` is most likely in: by its extension where
// that says (.xml, .sta, .ofx, .csv, ...), else by its first bytes (a :20:
// tag is MT940, <OFX> or OFXHEADER is OFX, a camt.053 namespace is
// camt.053, a zip holding xl/ is .xlsx, a compound file is .xls); the
// clerk confirms or changes it before the file is read. A
// `.txt` says nothing: banks ship MT940 and CSV alike under it.
StatementFormat formatOfFile(const QString &path);
// Whether files of the format are read by the account's column profile
// (CSV and spreadsheets).
bool readByProfile(StatementFormat format);

} // namespace redeem::statements
