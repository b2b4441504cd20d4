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
    if (head.contains("camt.053"))
        return StatementFormat::Camt053;
    if (head.contains("<OFX>") || head.contains("<ofx>") || head.contains("OFXHEADER"))
        return StatementFormat::Ofx;
    static const QRegularExpression tag(QStringLiteral("(^|\\n):20:"));
    if (QString::fromLatin1(head).contains(tag))
        return StatementFormat::Mt940;
    return StatementFormat::Csv;
}

} // namespace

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
    return formatOfContent(path);
}

} // namespace redeem::statements
