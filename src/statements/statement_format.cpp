#include "statements/statement_format.h"

#include <QFileInfo>

namespace redeem::statements {

QList<StatementFormat> statementFormats()
{
    return {StatementFormat::Camt053, StatementFormat::Mt940, StatementFormat::Ofx, StatementFormat::Csv};
}

QString formatName(StatementFormat format)
{
    switch (format) {
    case StatementFormat::Camt053:
        return QStringLiteral("camt.053 (XML)");
    case StatementFormat::Mt940:
        return QStringLiteral("MT940");
    case StatementFormat::Ofx:
        return QStringLiteral("OFX");
    case StatementFormat::Csv:
        return QStringLiteral("CSV");
    }
    return {};
}

StatementFormat formatForFileName(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("xml") || extension == QLatin1String("camt"))
        return StatementFormat::Camt053;
    if (extension == QLatin1String("ofx") || extension == QLatin1String("qfx"))
        return StatementFormat::Ofx;
    if (extension == QLatin1String("csv") || extension == QLatin1String("txt"))
        return StatementFormat::Csv;
    return StatementFormat::Mt940;
}

} // namespace redeem::statements
