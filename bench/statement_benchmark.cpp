/*
 * Times how fast a document's candidate lines are ticked from a bank statement that is built from
 * those same lines. The account has to be chosen before the file is written, since the lines
 * listed at that moment become the entries. Reading is timed first by itself and then again as
 * part of the ticking, so the ticking figure includes a full read of the file. The file sits in a
 * temporary directory that goes when the measurement returns.
 */
#include "statement_benchmark.h"

#include "bench_data.h"
#include "measure.h"
#include "platform/data/field_value.h"
#include "platform/error.h"
#include "statements/statement_reading.h"

#include <QFile>
#include <QTemporaryDir>

namespace redeem::bench {
namespace {

// A camt.053 statement with one booked cheque payment per candidate line,
// in the order of the lines.
QByteArray statementPaying(const data::RecordSet &lines)
{
    const int chkId = lines.fieldIndex(QStringLiteral("CHK_ID"));
    const int amount = lines.fieldIndex(QStringLiteral("AMOUNT"));
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\"><BkToCstmrStmt><Stmt>\n";
    // The amount always carries two decimals, so a line of 1500 is written as 1500.00 beside its
    // own CHK_ID.
    for (int row = 0; row < lines.recordCount(); ++row)
        xml += QStringLiteral("<Ntry><Amt Ccy=\"TWD\">%1</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts>"
                              "<BookgDt><Dt>2031-06-01</Dt></BookgDt><NtryDtls><TxDtls><Refs><ChqNb>%2</ChqNb>"
                              "</Refs></TxDtls></NtryDtls></Ntry>\n")
                   .arg(QString::number(data::heldFloat(lines.valueAt(row, amount)).value, 'f', 2),
                        data::heldText(lines.valueAt(row, chkId)))
                   .toUtf8();
    return xml + "</Stmt></BkToCstmrStmt></Document>\n";
}

} // namespace

StatementTiming measureStatementTicking(DocumentDesk &desk, int runs)
{
    desk.beginDocument(cashingDate);
    desk.chooseAccount(benchAccount);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statement.xml"));
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(statementPaying(desk.lines())) < 0)
        throw Error(QStringLiteral("Cannot write the statement %1").arg(path));
    // Closing flushes what is still buffered, so both measurements read the whole file.
    file.close();

    const auto format = statements::StatementFormat::Camt053;
    StatementTiming timing;
    timing.entries = desk.lines().recordCount();
    timing.reading = medianSeconds(runs, [&] { statements::readStatement(path, format, {}); });
    timing.ticking = medianSeconds(
        runs,
        [&] {
            const cashing::StatementMatch match =
                desk.entry().tickFromStatement(statements::readStatement(path, format, {}), path);
            // A run that matched fewer lines would do less work and look faster, so a short match
            // ends the benchmark instead of giving a time.
            if (match.linesToTick.size() != timing.entries)
                throw Error(QStringLiteral("The statement ticked %1 of %2 lines")
                                .arg(match.linesToTick.size())
                                .arg(timing.entries));
        },
        [&] { desk.entry().setAllTicks(false); });
    return timing;
}

} // namespace redeem::bench
