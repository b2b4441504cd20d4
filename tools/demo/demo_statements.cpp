/*
 * Writes sample bank statements for one account in five forms: camt.053 XML, MT940, OFX, Big5 CSV
 * and an .xlsx workbook, and saves the profile that describes the CSV columns. The first four are
 * constant texts written byte for byte; the workbook is built from rows of strings, turned into
 * sheet XML and packed as a ZIP. Several cheques occur in more than one file, some with another
 * amount or with leading zeros: 1007 is 2830 in the XML and 2380 in the OFX. A change to one text
 * can therefore change how it compares with the others.
 */
#include "demo/demo_statements.h"

#include "platform/error.h"
#include "platform/text/big5.h"
#include "statements/csv_profile.h"

#include <QFile>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace redeem::demo {
namespace {

// Two daily statements: cheques 1001 (numbered 0001001 by the bank), 1002
// and 1005 paid; 1007 paid at 2830 against its face amount of 2380; 1010
// paid and reversed the next day; a deposit.
const char camt053[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02">
  <BkToCstmrStmt>
    <GrpHdr><MsgId>DEMO-A001-202612</MsgId><CreDtTm>2026-12-16T18:00:00</CreDtTm></GrpHdr>
    <Stmt>
      <Id>A001-20261201</Id>
      <Acct><Id><Othr><Id>004001123456</Id></Othr></Id><Ccy>TWD</Ccy></Acct>
      <Ntry><Amt Ccy="TWD">120000.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts>
        <BookgDt><Dt>2026-12-01</Dt></BookgDt>
        <BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>ICHQ</Cd><SubFmlyCd>CCHQ</SubFmlyCd></Fmly></Domn></BkTxCd>
        <NtryDtls><TxDtls><Refs><ChqNb>0001001</ChqNb></Refs></TxDtls></NtryDtls></Ntry>
      <Ntry><Amt Ccy="TWD">500000.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>
        <BookgDt><Dt>2026-12-01</Dt></BookgDt>
        <NtryDtls><TxDtls><Refs><EndToEndId>DEPOSIT-1201</EndToEndId></Refs></TxDtls></NtryDtls></Ntry>
    </Stmt>
    <Stmt>
      <Id>A001-20261210</Id>
      <Acct><Id><Othr><Id>004001123456</Id></Othr></Id><Ccy>TWD</Ccy></Acct>
      <Ntry><Amt Ccy="TWD">45800.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts>
        <BookgDt><Dt>2026-12-05</Dt></BookgDt>
        <NtryDtls><TxDtls><Refs><ChqNb>1002</ChqNb></Refs></TxDtls></NtryDtls></Ntry>
      <Ntry><Amt Ccy="TWD">76500.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts>
        <BookgDt><Dt>2026-12-08</Dt></BookgDt>
        <BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>ICHQ</Cd><SubFmlyCd>CCHQ</SubFmlyCd></Fmly></Domn></BkTxCd>
        <AddtlNtryInf>支票號碼：1005 統一企業</AddtlNtryInf></Ntry>
      <Ntry><Amt Ccy="TWD">2830.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts>
        <BookgDt><Dt>2026-12-10</Dt></BookgDt>
        <NtryDtls><TxDtls><Refs><ChqNb>1007</ChqNb></Refs></TxDtls></NtryDtls></Ntry>
      <Ntry><Amt Ccy="TWD">12345.67</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts>
        <BookgDt><Dt>2026-12-10</Dt></BookgDt>
        <NtryDtls><TxDtls><Refs><ChqNb>1010</ChqNb></Refs></TxDtls></NtryDtls></Ntry>
      <Ntry><Amt Ccy="TWD">12345.67</Amt><CdtDbtInd>CRDT</CdtDbtInd><RvslInd>true</RvslInd><Sts>BOOK</Sts>
        <BookgDt><Dt>2026-12-11</Dt></BookgDt>
        <NtryDtls><TxDtls><Refs><ChqNb>1010</ChqNb></Refs></TxDtls></NtryDtls></Ntry>
    </Stmt>
  </BkToCstmrStmt>
</Document>
)";

// Cheques 1003 and 1004 named only in the remarks, 1006 in the reference;
// a transfer in.
const char mt940[] = ":20:A001-1215\r\n"
                     ":25:004/001123456\r\n"
                     ":28C:00350/001\r\n"
                     ":60F:C261201TWD5000000,00\r\n"
                     ":61:2612021202D9800,50NCHKNONREF//BK1202001\r\n"
                     ":86:CHEQUE NO. 1003 CHENG LOONG\r\n"
                     ":61:2612031203D333000,00NCHKNONREF//BK1203001\r\n"
                     ":86:CHQ NO 0001004\r\n"
                     ":61:2612041204C200000,00NTRFNONREF//BK1204001\r\n"
                     ":86:INWARD REMITTANCE\r\n"
                     ":61:2612091209D15000,00NCHK1006//BK1209001\r\n"
                     ":62F:C261215TWD4841699,50\r\n"
                     "-\r\n";

// Cheques 1007 and 1008 by CHECKNUM beside the bank's REFNUM; a transfer
// whose REFNUM is cheque 1009's number, which pays no cheque.
const char ofx[] = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
                   "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n"
                   "<OFX>\n<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n"
                   "<STMTRS><CURDEF>TWD<BANKACCTFROM><BANKID>004<ACCTID>001123456<ACCTTYPE>CHECKING"
                   "</BANKACCTFROM>\n<BANKTRANLIST><DTSTART>20261201<DTEND>20261216\n"
                   "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20261206<DTUSER>20261205<TRNAMT>-2380.00"
                   "<FITID>20261206001<CHECKNUM>1007<REFNUM>77001</STMTTRN>\n"
                   "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20261211<DTUSER>20261210<TRNAMT>-540000.00"
                   "<FITID>20261211001<CHECKNUM>1008<REFNUM>77002</STMTTRN>\n"
                   "<STMTTRN><TRNTYPE>XFER<DTPOSTED>20261212<TRNAMT>-88000.00<FITID>20261212001"
                   "<REFNUM>1009<NAME>ONLINE TRANSFER</STMTTRN>\n"
                   "</BANKTRANLIST><LEDGERBAL><BALAMT>1000000.00<DTASOF>20261216</LEDGERBAL>\n"
                   "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

// Cheques 1003, 1004, 1006 and 1009 as written; 1008 paid at 504,000
// against its face amount of 540,000; a cheque deposited and a fee, which
// pay no cheque.
const QString csvText =
    QStringLiteral("交易日期,摘要,支票號碼,支出金額,存入金額,餘額,備註\r\n"
                   "115/12/02,票據交換,1003,\"9,800.50\",,\"4,990,199.50\",永豐餘紙業\r\n"
                   "115/12/03,票據交換,1004,\"333,000\",,\"4,657,199.50\",碁峰資訊\r\n"
                   "115/12/04,託收票據存入,8899,,\"200,000\",\"4,857,199.50\",客戶支票\r\n"
                   "115/12/05,手續費,,30,,\"4,857,169.50\",\r\n"
                   "115/12/09,票據交換,1006,\"15,000\",,\"4,842,169.50\",華新麗華\r\n"
                   "115/12/11,票據交換,1008,\"504,000\",,\"4,338,169.50\",台灣塑膠\r\n"
                   "115/12/15,票據交換,1009,\"88,000\",,\"4,250,169.50\",大同電子\r\n");

// The download's rows, laid out like the CSV file: cheques 1001, 1002 and
// 1010 (numbered 0001010 by the bank), amounts stored as numbers.
const QList<QStringList> downloadRows = {
    {"交易日期", "摘要", "支票號碼", "支出金額", "存入金額", "餘額"},
    {"115/12/01", "票據交換", "1001", "=120000", "", "=4880000"},
    {"115/12/05", "票據交換", "1002", "=45800", "", "=4834200"},
    {"115/12/06", "存入", "", "", "=500000", "=5334200"},
    {"115/12/16", "票據交換", "0001010", "=12345.67", "", "=5321854.33"},
};

// Replaces any file already at the path. The directory must exist, since QFile creates none.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opened without the Text flag, so the bytes go out unchanged; on Windows that flag would turn
    // the \r\n already in the texts into \r\r\n.
    QFile file(path);
    // The write is tried only after a successful open, and a short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

// HTML escaping serves here because the entities it makes, &lt; &gt; &amp; and &quot;, are all
// predefined in XML too.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// A sheet's XML: a cell written "=..." holds that number, any other cell
// its text.
QByteArray sheetXml(const QList<QStringList> &rows)
{
    // Collected as a QString and encoded once at the end, to match the UTF-8 named in the
    // declaration.
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<sheetData>");
    for (int row = 0; row < rows.size(); ++row) {
        // Sheet rows count from 1, the list from 0.
        xml += QStringLiteral("<row r=\"%1\">").arg(row + 1);
        for (int column = 0; column < rows[row].size(); ++column) {
            const QString &value = rows[row][column];
            // One letter names the column, which is enough for 26 columns; the download has six, A
            // to F. The cheque number 0001010, at row 4 and column 2 of the list, gets the
            // reference C5.
            const QString reference = QChar(u'A' + column) + QString::number(row + 1);
            // An empty cell can be left out because each cell carries its own reference. The
            // deposit row has cells A4, B4, E4 and F4, and its amount still stands in column E.
            if (value.isEmpty())
                continue;
            // "=12345.67" loses its sign and becomes the number 12345.67, not a formula. Without
            // the sign a value is stored as text, which keeps the zeros of 0001010 and leaves
            // dates such as 115/12/01 as written. The text sits inside the cell, so the workbook
            // needs no shared strings part.
            if (value.startsWith(u'='))
                xml += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(reference, value.mid(1));
            else
                xml += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>")
                           .arg(reference, escaped(value));
        }
        xml += QStringLiteral("</row>");
    }
    xml += QStringLiteral("</sheetData></worksheet>\n");
    return xml.toUtf8();
}

// A workbook of one sheet, as the smallest .xlsx Excel opens.
void writeXlsx(const QString &path, const QList<QStringList> &rows)
{
    // The parts refer to each other by name: _rels/.rels leads to xl/workbook.xml, whose sheet has
    // the id rId1, and xl/_rels/workbook.xml.rels resolves that id to worksheets/sheet1.xml.
    // [Content_Types].xml gives the type of both. Renaming a part means changing each place that
    // names it.
    const QList<std::pair<QString, QByteArray>> parts = {
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></"
         "Types>\n"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/></Relationships>\n"},
        {QStringLiteral("xl/workbook.xml"),
         QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<sheets><sheet name=\"交易明細\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>\n")
             .toUtf8()},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/></Relationships>\n"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml(rows)},
    };
    // mdCreate starts a new archive, so an existing workbook is replaced and not added to.
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        throw Error(QStringLiteral("Cannot write %1").arg(path));
    for (const auto &[name, bytes] : parts) {
        QuaZipFile part(&zip);
        // The short-circuit matters: bytes are written only into an entry that opened.
        if (!part.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || part.write(bytes) != bytes.size())
            throw Error(QStringLiteral("Cannot write %1 into %2").arg(name, path));
        // An archive takes one open entry at a time, so this one is closed before the next begins.
        part.close();
    }
    // Closing writes the ZIP's central directory, without which the file can't be opened as an
    // archive. An error in that step shows only afterwards, hence the check below.
    zip.close();
    if (zip.getZipError() != 0)
        throw Error(QStringLiteral("Cannot write %1").arg(path));
}

} // namespace

// hostDirectory must end in a slash, as the file names are appended to it directly. An exception
// stops at the file that failed; the profile is saved last, so it is then not written.
void writeDemoStatements(const QString &hostDirectory)
{
    // QByteArray stops at the terminating null of the array, so that null doesn't reach the file.
    writeFile(hostDirectory + QStringLiteral("statement-A001.xml"), QByteArray(camt053));
    writeFile(hostDirectory + QStringLiteral("statement-A001.txt"), QByteArray(mt940));
    writeFile(hostDirectory + QStringLiteral("statement-A001.ofx"), QByteArray(ofx));
    const QString csvPath = hostDirectory + QStringLiteral("statement-A001.csv");
    // The text is encoded as Big5 here, and the profile below must name the same encoding.
    writeFile(csvPath, big5::encode(csvText, csvPath));
    writeXlsx(hostDirectory + QStringLiteral("statement-A001.xlsx"), downloadRows);
    statements::CsvProfile profile;
    // Columns count from 1. In the line for cheque 1003 the date is column 1, the number column 3
    // and the paid amount 9,800.50 column 4. The deposited cheque 8899 leaves column 4 empty and
    // has its 200,000 in column 5. The workbook's rows have these columns in the same places, so a
    // column moved in one text must be moved in the other and here.
    profile.dateColumn = 1;
    profile.chequeColumn = 3;
    profile.amountColumn = 4;
    profile.depositColumn = 5;
    profile.encoding = statements::CsvProfile::Encoding::Big5;
    // Amounts with a thousands comma are quoted in the text, since the comma also separates the
    // fields.
    profile.separator = u',';
    // The one line of column names above the data.
    profile.headerLines = 1;
    // Three year digits go with the ROC calendar set below, which counts from 1912 as year 1:
    // 115/12/02 is 2 December 2026, 115 + 1911.
    profile.dateFormat = QStringLiteral("YYY/MM/DD");
    profile.rocYears = true;
    // Stored under A001, the name the statement files carry too.
    statements::CsvProfileFile(hostDirectory).save(QStringLiteral("A001"), profile);
}

} // namespace redeem::demo
