#include "demo/demo_statements.h"

#include "platform/error.h"
#include "platform/text/big5.h"
#include "statements/csv_profile.h"

#include <QFile>

namespace redeem::demo {
namespace {

// Cheques 1001, 1002, 1005 and 1010 as written; 1007 paid at 2830 against
// its face amount of 2380; a deposit that pays no cheque.
const char camt053[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08">
  <BkToCstmrStmt>
    <GrpHdr><MsgId>DEMO-A001-202612</MsgId><CreDtTm>2026-12-16T18:00:00</CreDtTm></GrpHdr>
    <Stmt>
      <Id>A001-202612</Id>
      <Acct><Id><Othr><Id>004-001-123456</Id></Othr></Id><Ccy>TWD</Ccy></Acct>
      <Ntry><Amt Ccy="TWD">120000.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts>
        <BookgDt><Dt>2026-12-01</Dt></BookgDt>
        <NtryDtls><TxDtls><Refs><ChqNb>1001</ChqNb></Refs></TxDtls></NtryDtls></Ntry>
      <Ntry><Amt Ccy="TWD">45800.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts>
        <BookgDt><Dt>2026-12-05</Dt></BookgDt>
        <NtryDtls><TxDtls><Refs><ChqNb>1002</ChqNb></Refs></TxDtls></NtryDtls></Ntry>
      <Ntry><Amt Ccy="TWD">500000.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts>
        <BookgDt><Dt>2026-12-06</Dt></BookgDt>
        <NtryDtls><TxDtls><Refs><EndToEndId>DEPOSIT-1206</EndToEndId></Refs></TxDtls></NtryDtls></Ntry>
      <Ntry><Amt Ccy="TWD">76500.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts>
        <BookgDt><Dt>2026-12-08</Dt></BookgDt>
        <NtryDtls><TxDtls><Refs><ChqNb>1005</ChqNb></Refs></TxDtls></NtryDtls></Ntry>
      <Ntry><Amt Ccy="TWD">2830.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts>
        <BookgDt><Dt>2026-12-10</Dt></BookgDt>
        <NtryDtls><TxDtls><Refs><ChqNb>1007</ChqNb></Refs></TxDtls></NtryDtls></Ntry>
      <Ntry><Amt Ccy="TWD">12345.67</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts>
        <BookgDt><Dt>2026-12-16</Dt></BookgDt>
        <NtryDtls><TxDtls><Refs><ChqNb>1010</ChqNb></Refs></TxDtls></NtryDtls></Ntry>
    </Stmt>
  </BkToCstmrStmt>
</Document>
)";

// Cheques 1003, 1004, 1006 and 1009 as written; 1008 paid at 504000 against
// its face amount of 540000; a deposit with no withdrawal.
const QString csvText = QStringLiteral("記帳日期,摘要,支票號碼,提款金額,存款金額,備註\r\n"
                                       "2026/12/02,票據交換,1003,9800.5,,永豐餘紙業\r\n"
                                       "2026/12/03,票據交換,1004,333000,,碁峰資訊\r\n"
                                       "2026/12/04,存入,,,200000,客戶匯款\r\n"
                                       "2026/12/09,票據交換,1006,15000,,華新麗華\r\n"
                                       "2026/12/11,票據交換,1008,504000,,台灣塑膠\r\n"
                                       "2026/12/15,票據交換,1009,88000,,大同電子\r\n");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace

void writeDemoStatements(const QString &hostDirectory)
{
    writeFile(hostDirectory + QStringLiteral("statement-A001.xml"), QByteArray(camt053));
    const QString csvPath = hostDirectory + QStringLiteral("statement-A001.csv");
    writeFile(csvPath, big5::encode(csvText, csvPath));
    statements::CsvProfile profile;
    profile.dateColumn = 1;
    profile.chequeColumn = 3;
    profile.amountColumn = 4;
    profile.encoding = statements::CsvProfile::Encoding::Big5;
    profile.separator = u',';
    profile.headerLines = 1;
    statements::CsvProfileFile(hostDirectory).save(QStringLiteral("A001"), profile);
}

} // namespace redeem::demo
