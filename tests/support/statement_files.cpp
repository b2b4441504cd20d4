/*
 * Renders one list of entries as a camt.053, MT940, OFX or CSV statement. statementBytes picks the
 * writer for the format, and writeStatement stores its bytes under a name with the matching
 * extension. An entry's amount is positive when paid out, and each writer turns that sign into its
 * format's own way of showing direction. Headers, account and balances are fixed texts, not
 * computed from the entries. The two spreadsheet formats have no writer here and give no bytes.
 */
#include "support/statement_files.h"

#include "platform/text/big5.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace redeem::testsupport {
namespace {

using statements::StatementFormat;

// Reads the date once for the three formats that rewrite it; the CSV writer copies the text as it
// is. A text that does not match gives an invalid date, which prints as nothing.
QDate dateOf(const WrittenEntry &entry)
{
    return QDate::fromString(entry.bookingDate, QStringLiteral("yyyy/MM/dd"));
}

// Direction goes into CdtDbtInd and the amount is written without its sign: -2500.5 becomes
// 2500.50 with CRDT, and zero counts as DBIT. Cheque numbers go in unescaped, so they must hold no
// '<' or '&'.
QByteArray camt053(const QList<WrittenEntry> &entries)
{
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\">\n"
                       "<BkToCstmrStmt><GrpHdr><MsgId>T1</MsgId></GrpHdr>\n<Stmt><Id>S1</Id>\n"
                       "<Acct><Id><Othr><Id>004-001-123456</Id></Othr></Id><Ccy>TWD</Ccy></Acct>\n");
    for (const WrittenEntry &entry : entries) {
        xml +=
            QStringLiteral("<Ntry><Amt Ccy=\"TWD\">%1</Amt><CdtDbtInd>%2</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts>"
                           "<BookgDt><Dt>%3</Dt></BookgDt>\n")
                .arg(QString::number(std::fabs(entry.amount), 'f', 2),
                     entry.amount < 0 ? QStringLiteral("CRDT") : QStringLiteral("DBIT"),
                     dateOf(entry).toString(Qt::ISODate));
        // Closes the Ntry that the piece above opened, so the two belong together. An entry
        // without a cheque gets no ChqNb element at all, rather than an empty one.
        xml +=
            QStringLiteral("<NtryDtls><TxDtls><Refs><EndToEndId>E2E</EndToEndId>%1</Refs>"
                           "<RltdPties><Cdtr><Nm>廠商</Nm></Cdtr></RltdPties></TxDtls></NtryDtls></Ntry>\n")
                .arg(entry.chequeNumber.isEmpty()
                         ? QString()
                         : QStringLiteral("<ChqNb>%1</ChqNb>").arg(entry.chequeNumber));
    }
    xml += QStringLiteral("</Stmt></BkToCstmrStmt></Document>\n");
    // The payee's name is Chinese, so the bytes must be in the encoding that the first line
    // declares.
    return xml.toUtf8();
}

// Cheque AB123 of 1000 booked on 2026/12/05 gives ":61:2612051205D1000,00NCHKAB123//BK1": the date
// with and without its year, the direction, the amount with a decimal comma, then the reference.
QByteArray mt940(const QList<WrittenEntry> &entries)
{
    QStringList lines = {QStringLiteral(":20:STMT1"), QStringLiteral(":25:004001123456"),
                         QStringLiteral(":28C:00001/001"), QStringLiteral(":60F:C261201TWD5000000,00")};
    for (const WrittenEntry &entry : entries) {
        const QDate date = dateOf(entry);
        const QString amount = QString::number(std::fabs(entry.amount), 'f', 2).replace(u'.', u',');
        const QString code = entry.chequeNumber.isEmpty() ? QStringLiteral("NTRFNONREF")
                                                          : QStringLiteral("NCHK") + entry.chequeNumber;
        lines << QStringLiteral(":61:%1%2%3%4%5//BK1")
                     .arg(date.toString(QStringLiteral("yyMMdd")), date.toString(QStringLiteral("MMdd")),
                          entry.amount < 0 ? QStringLiteral("C") : QStringLiteral("D"), amount, code)
              << QStringLiteral(":86:PAYMENT");
    }
    lines << QStringLiteral(":62F:C261231TWD1000,00") << QStringLiteral("-");
    // join() puts line ends only between lines, so the last one is added by hand.
    return lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
}

// Here the sign itself carries the direction, seen from the account: 1000 paid out is written as
// -1000.00. The type follows from the cheque number alone. Most values have no closing tag, as OFX
// 1 allows in its SGML form.
QByteArray ofx(const QList<WrittenEntry> &entries)
{
    QString text =
        QStringLiteral("OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\n"
                       "CHARSET:1252\nCOMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n"
                       "<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n"
                       "<STMTRS><CURDEF>TWD<BANKACCTFROM><BANKID>004<ACCTID>004001123456"
                       "<ACCTTYPE>CHECKING</BANKACCTFROM>\n<BANKTRANLIST><DTSTART>20261201"
                       "<DTEND>20261231\n");
    // Numbers the entries F1, F2 and so on, so that two equal entries still differ by FITID. The
    // count starts again with each statement.
    int id = 0;
    for (const WrittenEntry &entry : entries) {
        text +=
            QStringLiteral("<STMTTRN><TRNTYPE>%1<DTPOSTED>%2<TRNAMT>%3<FITID>F%4%5<NAME>PAYEE</STMTTRN>\n")
                .arg(entry.chequeNumber.isEmpty() ? QStringLiteral("DEP") : QStringLiteral("CHECK"),
                     dateOf(entry).toString(QStringLiteral("yyyyMMdd")),
                     QString::number(-entry.amount, 'f', 2), QString::number(++id),
                     entry.chequeNumber.isEmpty() ? QString()
                                                  : QStringLiteral("<CHECKNUM>") + entry.chequeNumber);
    }
    text += QStringLiteral("</BANKTRANLIST><LEDGERBAL><BALAMT>100<DTASOF>20261231</LEDGERBAL>\n"
                           "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n");
    return text.toLatin1();
}

// As the banks here export: amounts grouped by thousands and quoted, what
// was paid out and what came in in columns of their own.
QByteArray csv(const QList<WrittenEntry> &entries)
{
    // A fixed locale, so the grouping does not change with the machine's settings: 1234567.5
    // becomes 1,234,567.50.
    const QLocale grouped(QLocale::English);
    QStringList lines = {QStringLiteral("記帳日,摘要,支票號碼,支出金額,存入金額")};
    for (const WrittenEntry &entry : entries) {
        const QString amount =
            QStringLiteral("\"%1\"").arg(grouped.toString(std::fabs(entry.amount), 'f', 2));
        // The summary and the amounts contain the separator, so a reader that ignores the quotes
        // finds the later columns shifted. 1000 fills the fourth column and leaves the fifth
        // empty; -1000 does the reverse, and zero counts as money coming in, unlike in camt.053
        // and MT940.
        lines << QStringLiteral("%1,\"付款, 廠商\",%2,%3,%4")
                     .arg(entry.bookingDate, entry.chequeNumber, entry.amount > 0 ? amount : QString(),
                          entry.amount > 0 ? QString() : amount);
    }
    return big5::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), QStringLiteral("test"));
}

QString extension(StatementFormat format)
{
    switch (format) {
    case StatementFormat::Camt053:
        return QStringLiteral("xml");
    case StatementFormat::Mt940:
        return QStringLiteral("sta");
    case StatementFormat::Ofx:
        return QStringLiteral("ofx");
    case StatementFormat::Csv:
        return QStringLiteral("csv");
    case StatementFormat::Xlsx:
    case StatementFormat::Xls:
        break; // written by the spreadsheet programs, not here
    }
    return {};
}

} // namespace

// Must follow csv() column for column, counted from 1: date, summary, cheque, paid out, paid in.
// The summary, column 2, is not named here. A change to the title line, separator or encoding
// there needs the same change here.
statements::CsvProfile writtenCsvProfile()
{
    statements::CsvProfile profile;
    profile.dateColumn = 1;
    profile.chequeColumn = 3;
    profile.amountColumn = 4;
    profile.depositColumn = 5;
    profile.encoding = statements::CsvProfile::Encoding::Big5;
    profile.separator = u',';
    profile.headerLines = 1;
    return profile;
}

QByteArray statementBytes(StatementFormat format, const QList<WrittenEntry> &entries)
{
    switch (format) {
    case StatementFormat::Camt053:
        return camt053(entries);
    case StatementFormat::Mt940:
        return mt940(entries);
    case StatementFormat::Ofx:
        return ofx(entries);
    case StatementFormat::Csv:
        return csv(entries);
    case StatementFormat::Xlsx:
    case StatementFormat::Xls:
        break;
    }
    return {};
}

QString writeStatement(const QString &directory, StatementFormat format, const QList<WrittenEntry> &entries)
{
    // The name depends on the format alone, so a second statement of the same format in one
    // directory replaces the first. The separator is added here, so `directory` needs none at its
    // end.
    const QString path = directory + QStringLiteral("/statement.") + extension(format);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(statementBytes(format, entries));
    return path;
}

} // namespace redeem::testsupport
