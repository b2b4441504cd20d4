/*
 * Guesses a statement file's format, by its extension first and by its first 64 KB where the
 * extension settles nothing, and lists and names the formats. The guess raises no error of its
 * own: what matches nothing, or cannot be opened, is Csv.
 */
#include "statements/statement_format.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace redeem::statements {
namespace {

// As much of a file as its kind shows in.
constexpr qint64 headLength = 64 * 1024;

StatementFormat formatOfContent(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return StatementFormat::Csv;
    const QByteArray head = file.read(headLength);
    // Part names stand uncompressed in a zip, so xl/ can be found without unpacking; another zip
    // falls through to the later tests.
    if (head.startsWith("PK\x03\x04") && head.contains("xl/"))
        return StatementFormat::Xlsx;
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return StatementFormat::Xls;
    if (head.contains("camt.053"))
        return StatementFormat::Camt053;
    if (head.contains("<OFX>") || head.contains("<ofx>") || head.contains("OFXHEADER"))
        return StatementFormat::Ofx;
    // The tag counts just at the start of a line, so a time such as 10:20:30 in a CSV file is not
    // taken for it. Latin-1 gives one character for each byte, whatever the file's encoding.
    static const QRegularExpression tag(QStringLiteral("(^|\\n):20:"));
    if (QString::fromLatin1(head).contains(tag))
        return StatementFormat::Mt940;
    return StatementFormat::Csv;
}

} // namespace

QList<StatementFormat> statementFormats()
{
    return {StatementFormat::Camt053, StatementFormat::Mt940, StatementFormat::Ofx,
            StatementFormat::Csv,     StatementFormat::Xlsx,  StatementFormat::Xls};
}

QString formatName(StatementFormat format)
{
    // Has no default, so that a compiler can warn of a format added without a name;
    // statementFormats() has to be extended by hand.
    switch (format) {
    case StatementFormat::Camt053:
        return QStringLiteral("camt.053 (XML)");
    case StatementFormat::Mt940:
        return QStringLiteral("MT940");
    case StatementFormat::Ofx:
        return QStringLiteral("OFX");
    case StatementFormat::Csv:
        return QStringLiteral("CSV");
    case StatementFormat::Xlsx:
        return QStringLiteral("Excel (.xlsx)");
    case StatementFormat::Xls:
        return QStringLiteral("Excel 97-2003 (.xls)");
    }
    return {};
}

StatementFormat formatOfFile(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("camt"))
        return StatementFormat::Camt053;
    if (extension == QLatin1String("ofx") || extension == QLatin1String("qfx"))
        return StatementFormat::Ofx;
    if (extension == QLatin1String("csv"))
        return StatementFormat::Csv;
    if (extension == QLatin1String("sta") || extension == QLatin1String("940") ||
        extension == QLatin1String("mt940"))
        return StatementFormat::Mt940;
    if (extension == QLatin1String("xlsx"))
        return StatementFormat::Xlsx;
    if (extension == QLatin1String("xls"))
        return StatementFormat::Xls;
    // Reached by .xml and .txt among others, which name no single format.
    return formatOfContent(path);
}

bool readByProfile(StatementFormat format)
{
    return format == StatementFormat::Csv || format == StatementFormat::Xlsx ||
           format == StatementFormat::Xls;
}

} // namespace redeem::statements
