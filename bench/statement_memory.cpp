/*
 * Measures how much memory and time it takes to read a large bank statement, one format after
 * another. The parent writes a statement of the wanted size, then starts the program again as a
 * child that reads it and prints four numbers on standard output. From these the parent works out
 * the growth of the peak, checks the entry count against what it wrote, and fills a table row. The
 * entry makers share one numbering, so entry 5 has the same day, amount and cheque number in every
 * format. The CSV and sheet layouts are tied to benchProfile(), and the two sides have to change
 * together.
 */
#include "statement_memory.h"

#include "measure.h"
#include "platform/error.h"
#include "platform/text/big5.h"
#include "statements/statement_reading.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <quazip.h>
#include <quazipfile.h>

#include <cstdio>

namespace redeem::bench {
namespace {

using statements::StatementFormat;

// Every tenth entry of the written statements pays no cheque (a deposit or
// a transfer), as on an account that also takes money in.
bool paysCheque(int entry)
{
    // Entries 9, 19, 29 and so on are the ones without a cheque.
    return entry % 10 != 9;
}

// The whole part runs from 1000 to 90999 and the cents repeat every hundred entries: entry 7 gives
// 1007.07, and entry 90000 starts again at 1000.00.
QString amountText(int entry)
{
    return QStringLiteral("%1.%2").arg(1000 + entry % 90000).arg(entry % 100, 2, 10, QLatin1Char('0'));
}

// Two digits from 01 to 28: entry 27 gives 28 and entry 28 gives 01 again. The entry makers put it
// after a fixed December.
QString day(int entry)
{
    return QStringLiteral("%1").arg(1 + entry % 28, 2, 10, QLatin1Char('0'));
}

// Appends entries made by `entryText` until the file holds `bytes`.
template <typename EntryText> int writeEntries(QFile &file, qint64 bytes, EntryText entryText)
{
    // What the caller wrote before the entries counts towards `bytes`, and what it adds afterwards
    // does not. The last entry is written whole, so the file may end slightly past the target. The
    // count returned is what the child must later read back.
    int entries = 0;
    while (file.size() < bytes)
        file.write(entryText(entries++));
    return entries;
}

// A camt.053 entry as banks write it: the booking, the bank's codes and
// references, the payee and the remittance text.
QByteArray camtEntry(int entry)
{
    // The first arg() fills every %1 with the entry number, and the six texts then take %2 to %7
    // in order. Cheque numbers start at 1000000, so entry 12 pays cheque 1000012. An entry without
    // a cheque leaves %7 empty and has no ChqNb element at all.
    const bool cheque = paysCheque(entry);
    return QStringLiteral("<Ntry><NtryRef>%1</NtryRef><Amt "
                          "Ccy=\"TWD\">%2</Amt><CdtDbtInd>%3</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts>"
                          "<BookgDt><Dt>2026-12-%4</Dt></BookgDt><ValDt><Dt>2026-12-%4</Dt></ValDt>"
                          "<AcctSvcrRef>BK%1</AcctSvcrRef><BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>%5</Cd>"
                          "<SubFmlyCd>%6</SubFmlyCd></Fmly></Domn></BkTxCd>\n<NtryDtls><TxDtls><Refs>"
                          "<EndToEndId>E2E%1</EndToEndId>%7</Refs><AmtDtls><TxAmt><Amt "
                          "Ccy=\"TWD\">%2</Amt></TxAmt></AmtDtls>"
                          "<RltdPties><Cdtr><Nm>廠商股份有限公司</Nm></Cdtr></RltdPties><RmtInf><Ustrd>貨款 "
                          "%1</Ustrd></RmtInf>"
                          "</TxDtls></NtryDtls></Ntry>\n")
        .arg(entry)
        .arg(amountText(entry), cheque ? QStringLiteral("DBIT") : QStringLiteral("CRDT"), day(entry),
             cheque ? QStringLiteral("ICHQ") : QStringLiteral("RCDT"),
             cheque ? QStringLiteral("CCHQ") : QStringLiteral("ESCT"),
             cheque ? QStringLiteral("<ChqNb>%1</ChqNb>").arg(1000000 + entry) : QString())
        .toUtf8();
}

// Entry 5 becomes ":61:2612061206D1005,05NCHK1000005//BK5": the value date, the booking month and
// day, the debit mark, the amount, the type with the cheque number, and the bank's reference. The
// cheque number appears again in the :86: text.
QByteArray mt940Entry(int entry)
{
    const bool cheque = paysCheque(entry);
    QString amount = amountText(entry);
    // MT940 writes a decimal comma where the shared amount text has a point.
    amount.replace(u'.', u',');
    return QStringLiteral(":61:2612%1%2%3%4%5//BK%6\r\n:86:%7\r\nPAYEE COMPANY LTD\r\nREF %6\r\n")
        .arg(day(entry), QStringLiteral("12") + day(entry),
             cheque ? QStringLiteral("D") : QStringLiteral("C"), amount,
             cheque ? QStringLiteral("NCHK%1").arg(1000000 + entry) : QStringLiteral("NTRFNONREF"))
        .arg(entry)
        .arg(cheque ? QStringLiteral("CHEQUE NO. %1").arg(1000000 + entry) : QStringLiteral("TRANSFER IN"))
        .toLatin1();
}

// The direction shows in the sign as well as in the type: entry 5 is a CHECK of -1005.05 with
// CHECKNUM 1000005, while entry 9 is a DEP of 1009.09 with no CHECKNUM. The single values have no
// end tags, as the SGML form of OFX allows.
QByteArray ofxEntry(int entry)
{
    const bool cheque = paysCheque(entry);
    return QStringLiteral("<STMTTRN><TRNTYPE>%1<DTPOSTED>202612%2<DTUSER>202612%2<TRNAMT>%3%4<FITID>F%5%6"
                          "<NAME>PAYEE COMPANY<MEMO>REF %5</STMTTRN>\n")
        .arg(cheque ? QStringLiteral("CHECK") : QStringLiteral("DEP"), day(entry),
             cheque ? QStringLiteral("-") : QString(), amountText(entry))
        .arg(entry)
        .arg(cheque ? QStringLiteral("<CHECKNUM>%1").arg(1000000 + entry) : QString())
        .toLatin1();
}

// As the banks here export: a Big5 line with the date, the text, the cheque
// number, what was paid out and what came in, and the balance.
QByteArray csvEntry(int entry)
{
    // Only one of the two amount columns is filled, and the other stays empty to keep the later
    // columns in place. Entry 5 has its amount in the fourth column, entry 9 in the fifth. The
    // balance has commas inside its quotes, so splitting the line at every comma would break it.
    // Year 115 is 2026 in the ROC calendar.
    const bool cheque = paysCheque(entry);
    const QString amount = QStringLiteral("\"%1\"").arg(amountText(entry));
    return big5::encode(QStringLiteral("115/12/%1,%2,%3,%4,%5,\"1,234,567.00\"\r\n")
                            .arg(day(entry), cheque ? QStringLiteral("票據交換") : QStringLiteral("轉帳存入"),
                                 cheque ? QString::number(1000000 + entry) : QString(),
                                 cheque ? amount : QString(), cheque ? QString() : amount),
                        QStringLiteral("bench"));
}

// A sheet row as spreadsheet programs write it: numbers as numbers, texts
// in the shared strings (0 = 票據交換, 1 = 轉帳存入), the date as a serial.
QByteArray sheetRow(int entry)
{
    const bool cheque = paysCheque(entry);
    // Sheet rows count from 1 and the first holds the heading, so entry 0 goes to row 2.
    const QString row = QString::number(entry + 2);
    // Built beforehand because it has place markers of its own. A deposit gets no C cell, so entry
    // 9 fills only A11, B11, E11 and F11, and a column can be told only from the cell's reference,
    // not from its position in the row.
    const QString chequeCell =
        cheque ? QStringLiteral("<c r=\"C%1\"><v>%2</v></c>").arg(row).arg(1000000 + entry) : QString();
    return QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%2</v></c><c r=\"B%1\" t=\"s\"><v>%3</v></c>%4"
                          "<c r=\"%5%1\"><v>%6</v></c><c r=\"F%1\"><v>1234567</v></c></row>")
        .arg(row, QString::number(46357 + entry % 28), cheque ? QStringLiteral("0") : QStringLiteral("1"),
             chequeCell, cheque ? QStringLiteral("D") : QStringLiteral("E"), amountText(entry))
        .toLatin1();
}

// The part is closed before returning because an archive takes one open part at a time. A write
// that stores fewer bytes than given counts as a failure.
void writeZipPart(QuaZip &zip, const QString &name, const QByteArray &bytes)
{
    QuaZipFile part(&zip);
    check(part.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) && part.write(bytes) == bytes.size(),
          QStringLiteral("cannot write %1 into the workbook").arg(name));
    part.close();
}

// What writing a statement hands to the measurement: `entries` is the count the child has to
// confirm, and `sourceBytes` is what the memory taken is divided by.
struct Written {
    QString path;
    int entries = 0;
    qint64 sourceBytes = 0; // what the entries are made from: a sheet unpacked
};

// An .xlsx download whose sheet, unpacked, holds about `bytes`: its rows
// pack about twelve to one, as a bank's download does.
Written writeXlsx(const QString &path, qint64 bytes)
{
    QuaZip zip(path);
    check(zip.open(QuaZip::mdCreate), QStringLiteral("cannot create %1").arg(path));
    writeZipPart(zip, QStringLiteral("[Content_Types].xml"),
                 "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                 "content-types\"/>");
    writeZipPart(
        zip, QStringLiteral("xl/workbook.xml"),
        "<?xml version=\"1.0\"?><workbook><sheets><sheet name=\"交易明細\" sheetId=\"1\" r:id=\"rId1\" "
        "xmlns:r=\"r\"/></sheets></workbook>");
    // The workbook names its sheet only by rId1; this part turns that id into the path under which
    // the sheet is stored below.
    writeZipPart(
        zip, QStringLiteral("xl/_rels/workbook.xml.rels"),
        "<?xml version=\"1.0\"?><Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
        "</Relationships>");
    // The order is fixed by the indexes used elsewhere: sheetRow() refers to 0 and 1, and the
    // heading cell to 2.
    writeZipPart(zip, QStringLiteral("xl/sharedStrings.xml"),
                 QStringLiteral("<?xml version=\"1.0\"?><sst><si><t>票據交換</t></si><si><t>轉帳存入</t></si>"
                                "<si><t>日期</t></si></sst>")
                     .toUtf8());
    QuaZipFile sheet(&zip);
    check(sheet.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("xl/worksheets/sheet1.xml"))),
          QStringLiteral("cannot write the sheet"));
    sheet.write(
        "<?xml version=\"1.0\"?><worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>2</v></c></row>");
    int entries = 0;
    // Counts the rows before packing, without the heading and the closing tags. This is the figure
    // the memory is compared with, as the packed file is far smaller.
    qint64 plain = 0;
    while (plain < bytes) {
        const QByteArray row = sheetRow(entries++);
        sheet.write(row);
        plain += row.size();
    }
    sheet.write("</sheetData></worksheet>");
    // The sheet has to be closed before the archive, whose own closing writes the directory of
    // parts that a reader looks up first.
    sheet.close();
    zip.close();
    return {path, entries, plain};
}

Written writeStatement(const QString &directory, StatementFormat format, qint64 bytes)
{
    if (format == StatementFormat::Xlsx) {
        // Asking for twelve times the bytes unpacked brings the packed file near the size of the
        // text formats: for 20 MB the sheet grows to about 240 MB.
        return writeXlsx(directory + QStringLiteral("/download.xlsx"), bytes * 12);
    }
    const QString name = format == StatementFormat::Camt053 ? QStringLiteral("camt053.xml")
                         : format == StatementFormat::Mt940 ? QStringLiteral("statement.sta")
                         : format == StatementFormat::Ofx   ? QStringLiteral("statement.ofx")
                                                            : QStringLiteral("statement.csv");
    QFile file(directory + u'/' + name);
    check(file.open(QIODevice::WriteOnly), QStringLiteral("cannot write %1").arg(file.fileName()));
    int entries = 0;
    switch (format) {
    case StatementFormat::Camt053:
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
                   "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\"><BkToCstmrStmt><GrpHdr><MsgId>B1"
                   "</MsgId></GrpHdr>\n<Stmt><Id>S1</Id><Acct><Id><Othr><Id>004-001-123456</Id></Othr></Id>"
                   "<Ccy>TWD</Ccy></Acct>\n");
        entries = writeEntries(file, bytes, camtEntry);
        file.write("</Stmt></BkToCstmrStmt></Document>\n");
        break;
    case StatementFormat::Mt940:
        file.write(":20:STMT1\r\n:25:004001123456\r\n:28C:00001/001\r\n:60F:C261201TWD5000000,00\r\n");
        entries = writeEntries(file, bytes, mt940Entry);
        file.write(":62F:C261231TWD1000,00\r\n-\r\n");
        break;
    case StatementFormat::Ofx:
        file.write(
            "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
            "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1"
            "<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n<STMTRS><CURDEF>TWD<BANKACCTFROM><BANKID>004"
            "<ACCTID>004001123456<ACCTTYPE>CHECKING</BANKACCTFROM>\n<BANKTRANLIST><DTSTART>20261201"
            "<DTEND>20261231\n");
        entries = writeEntries(file, bytes, ofxEntry);
        file.write("</BANKTRANLIST><LEDGERBAL><BALAMT>100<DTASOF>20261231</LEDGERBAL>\n"
                   "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n");
        break;
    // CSV is written here, matching the last file name chosen above. The heading is the one line
    // that the profile's `headerLines` skips.
    default:
        file.write(big5::encode(QStringLiteral("交易日,摘要,支票號碼,支出金額,存入金額,餘額\r\n"),
                                QStringLiteral("bench")));
        entries = writeEntries(file, bytes, csvEntry);
        break;
    }
    // The size is taken after the closing text, so it covers the whole file. `file` is closed on
    // return, before the child is started on it.
    return {file.fileName(), entries, file.size()};
}

// The profile the written CSV lines and sheet rows follow.
statements::CsvProfile benchProfile(StatementFormat format)
{
    // Columns count from 1: the cheque number is third in a CSV line and in column C of the sheet,
    // with payments fourth and deposits fifth.
    statements::CsvProfile profile;
    profile.dateColumn = 1;
    profile.chequeColumn = 3;
    profile.amountColumn = 4;
    profile.depositColumn = 5;
    profile.headerLines = 1;
    // The sheet needs none of this, as its dates are serial numbers and its XML is not Big5.
    if (format == StatementFormat::Csv) {
        profile.encoding = statements::CsvProfile::Encoding::Big5;
        profile.dateFormat = QStringLiteral("YYY/MM/DD");
        profile.rocYears = true;
    }
    return profile;
}

// Memory within a few times the file's size: a text statement is held as
// text (twice its bytes) while it is read, and each entry takes about two
// hundred bytes, which for a CSV line of fifty is four times its size. A
// spreadsheet is measured against its sheet unpacked, which is what its
// entries are made from.
constexpr double memoryGoal = 5.0;

} // namespace

int statementMemoryChild(const QString &path, const QString &formatName)
{
    // The format found from the file stands only when no known format has the given name.
    StatementFormat format = statements::formatOfFile(path);
    for (StatementFormat each : statements::statementFormats())
        if (statements::formatName(each) == formatName)
            format = each;
    // A peak never falls again within a process, so this has to be taken before the reading; the
    // difference to the later peak is the growth that the reading caused.
    const qint64 before = peakResidentBytes();
    QElapsedTimer timer;
    timer.start();
    const statements::Statement statement = statements::readStatement(path, format, benchProfile(format));
    const double seconds = timer.elapsed() / 1000.0;
    // The parent picks these by position: peak before, peak after, entries, seconds. Anything else
    // printed on standard output would shift them.
    std::printf("%lld %lld %lld %.3f\n", static_cast<long long>(before),
                static_cast<long long>(peakResidentBytes()), static_cast<long long>(statement.entries.size()),
                seconds);
    return 0;
}

QList<Row> statementMemoryRows(const QString &program, int megabytes)
{
    QTemporaryDir directory;
    check(directory.isValid(), QStringLiteral("no temporary directory"));
    QList<Row> rows;
    for (StatementFormat format : {StatementFormat::Camt053, StatementFormat::Mt940, StatementFormat::Ofx,
                                   StatementFormat::Csv, StatementFormat::Xlsx}) {
        // The widening comes before the multiplication, because 2048 megabytes would already
        // overflow an int.
        const Written written = writeStatement(directory.path(), format, qint64(megabytes) * 1024 * 1024);
        const qint64 fileBytes = QFile(written.path).size();
        const qint64 sourceBytes = written.sourceBytes;
        QProcess child;
        // The child's messages go straight to our standard error, which leaves its standard output
        // to the four numbers.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program,
                    {QStringLiteral("--statement-memory"), written.path, statements::formatName(format)});
        // The child gets ten minutes. One that never started also fails here, since the wait then
        // returns false.
        check(child.waitForFinished(600000) && child.exitCode() == 0,
              QStringLiteral("reading %1 failed").arg(written.path));
        const QList<QByteArray> said = child.readAllStandardOutput().trimmed().split(' ');
        // A peak going from 40,000,000 to 100,000,000 bytes counts as 60.0 MB. Against a 20
        // megabyte text file of 20,971,520 bytes that is 2.86x, within the goal.
        const qint64 taken = said.value(1).toLongLong() - said.value(0).toLongLong();
        // A reader that dropped entries would seem to need less memory, so the counts must agree.
        // Missing output also fails here, because value() then gives an empty text that converts
        // to 0.
        check(said.value(2).toInt() == written.entries, QStringLiteral("%1: %2 entries read of %3")
                                                            .arg(written.path, said.value(2))
                                                            .arg(written.entries));
        const double ratio = double(taken) / double(sourceBytes);
        Row row(QStringLiteral("reading %1 (%2 entries)")
                    .arg(statements::formatName(format))
                    .arg(written.entries),
                QStringLiteral("%1 MB, %2 s").arg(double(taken) / 1e6, 0, 'f', 1).arg(said.value(3)));
        row.ownFloor = QStringLiteral("%1 MB file").arg(double(fileBytes) / 1e6, 0, 'f', 1);
        if (format == StatementFormat::Xlsx)
            row.ownFloor += QStringLiteral(" (%1 MB sheet)").arg(double(sourceBytes) / 1e6, 0, 'f', 0);
        row.ownRatio = QStringLiteral("%1x").arg(ratio, 0, 'f', 2);
        row.goal = QStringLiteral("<= %1x").arg(memoryGoal, 0, 'f', 1);
        // The unrounded ratio decides, so 5.003 is shown as 5.00x and still misses the goal.
        row.holds = ratio <= memoryGoal;
        rows << row;
    }
    return rows;
}

} // namespace redeem::bench
