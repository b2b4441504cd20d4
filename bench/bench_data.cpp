#include "bench_data.h"

#include "platform/sql/connection.h"
#include "platform/sql/database_files.h"
#include "schema/module_database.h"

namespace redeem::bench {
namespace {

// Numbers 0 to 999,999 from six joined copies of the ten digits.
const QString numbersTable = QStringLiteral("create table BENCH_DIGITS (D integer)");
const QString digitInsert = QStringLiteral("insert into BENCH_DIGITS (D) values (:d)");
const QString numbers =
    QStringLiteral("(select A.D * 100000 + B.D * 10000 + C.D * 1000 + E.D * 100 + F.D * 10 "
                   "+ G.D as N from BENCH_DIGITS A, BENCH_DIGITS B, BENCH_DIGITS C, "
                   "BENCH_DIGITS E, BENCH_DIGITS F, BENCH_DIGITS G) S where S.N < :count");

// A document's date and number: a hundred documents a day, back from the
// day before the cashing date.
const QString documentDate = QStringLiteral(
    "replace(cast(dateadd(-1 - (%1) / 100 day to date '2031-06-30') as varchar(10)), '-', '/')");
// The stored document numbered after all others, dated the day before the
// cashing date.
const QString lastDocument = QStringLiteral("203106290101");

QString documentNumber(const QString &n)
{
    return QStringLiteral("replace(%1, '/', '') || lpad(mod(%2, 100) + 1, 4, '0')")
        .arg(documentDate.arg(n), n);
}

// Clerks do not save documents in the order of their numbers (a document
// is numbered by the cashing date the clerk picks), so the N-th stored row
// is document number shuffled(N): a step coprime with the count walks every
// number once, and the rows of one number's neighbours lie far apart.
QString shuffled(const QString &n)
{
    return QStringLiteral("mod(cast(%1 as bigint) * 7919, cast(:documents as bigint))").arg(n);
}

// The stored documents hold cheques cashed long ago, numbered apart from the
// notes still open, so that no candidate is marked as held elsewhere.
void fillDocuments(sql::Connection &connection, int documents, int linesPerDocument)
{
    connection.execute(
        QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE, ACNT_ID, ACNT_NO, BANK_NAME, "
                       "EMPLOYEE_ID, TOTAL_COUNT, TOTAL_AMOUNT, TOTAL_CURRAMT, NOTE, DEP_NO, MAIN_ACCNO) "
                       "select %1, %2, 'A' || mod(N, 20), '0123-456-' || lpad(mod(N, 1000), 3, '0'), "
                       "cast(:bank as varchar(50)) || mod(N, 7), 'E' || mod(N, 50), cast(:lines as double "
                       "precision), N * 3.0, N * 90.0, cast(:note as varchar(50)) || N, "
                       "'D' || mod(N, 10), '1102-' || mod(N, 20) from ")
                .arg(documentNumber(shuffled(QStringLiteral("N"))), documentDate.arg(shuffled(QStringLiteral("N")))) +
            numbers,
        {{"bank", QStringLiteral("第一商業銀行")},
         {"lines", double(linesPerDocument)},
         {"note", QStringLiteral("兌現批次備註")},
         {"documents", documents},
         {"count", documents}});
    // Each document's lines lie together, as a save writes them.
    connection.execute(
        QStringLiteral(
            "insert into REDEEM_SUB (MASTERBILLID, CHK_ID, PROVIDER_ID, PROVIDER_NAME, EXPDATE, "
            "ADVDATE, AMOUNT, MONEY_ID, RATE, CURRAMT, REMARK, KEYINTIME, CHECKED) "
            "select %1, N * cast(:perDocument as integer) + L.K + 1000000, 'P' || mod(N, 500), "
            "cast(:provider as varchar(50)) || mod(N, 500), %2, %2, 1.5 * N, 'NTD', 30.0, 45.0 * N, '', "
            "'09:30:00 00', 'T' from (select D as K from BENCH_DIGITS where D < :perDocument) L, ")
                .arg(documentNumber(shuffled(QStringLiteral("N"))), documentDate.arg(shuffled(QStringLiteral("N")))) +
            numbers + QStringLiteral(" order by S.N, L.K"),
        {{"provider", QStringLiteral("廠商名稱有限公司")},
         {"perDocument", linesPerDocument},
         {"documents", documents},
         {"count", documents}});
}

// The last document by number: `lines` lines, the cheques it cashed
// numbered apart from every other.
void fillLastDocument(sql::Connection &connection, int lines)
{
    connection.execute(
        QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE, ACNT_ID, ACNT_NO, BANK_NAME, "
                       "EMPLOYEE_ID, TOTAL_COUNT, TOTAL_AMOUNT, TOTAL_CURRAMT, NOTE, DEP_NO, MAIN_ACCNO) "
                       "values (:number, '2031/06/29', 'A1', '0123-456-001', :bank, 'E1', :lines, 0, 0, "
                       ":note, 'D1', '1102-1')"),
        {{"number", lastDocument},
         {"bank", QStringLiteral("第一商業銀行")},
         {"lines", double(lines)},
         {"note", QStringLiteral("兌現批次備註")}});
    connection.execute(
        QStringLiteral("insert into REDEEM_SUB (MASTERBILLID, CHK_ID, PROVIDER_ID, PROVIDER_NAME, EXPDATE, "
                       "ADVDATE, AMOUNT, MONEY_ID, RATE, CURRAMT, REMARK, KEYINTIME, CHECKED) "
                       "select :number, N + 5000000, 'P' || mod(N, 500), cast(:provider as varchar(50)) || "
                       "mod(N, 500), '2031/06/01', '2031/06/01', 1.5 * N, 'NTD', 30.0, 45.0 * N, '', "
                       "'09:30:00 00', 'T' from ") +
            numbers,
        {{"number", lastDocument}, {"provider", QStringLiteral("廠商名稱有限公司")}, {"count", lines}});
}

void fillLookups(sql::Connection &connection, int openNotes)
{
    connection.execute(
        QStringLiteral("insert into BANK_ACCOUNT (ACNT_ID, BANK_ID, BANK_NAME, ACNT_NO, NOW_AMT, "
                       "BANKSUB) select 'A' || N, 'B' || mod(N, 5), :bank, '0123-456-' || N, "
                       "1e9, '1102-' || N from ") +
            numbers,
        {{"bank", QStringLiteral("第一商業銀行")}, {"count", 20}});
    connection.execute(
        QStringLiteral("insert into BANK_ACCOUNT (ACNT_ID, BANK_ID, BANK_NAME, ACNT_NO, NOW_AMT, "
                       "BANKSUB) values (:id, 'B0', :bank, '0999-000-001', 1e15, '1102-99')"),
        {{"id", benchAccount}, {"bank", QStringLiteral("華南商業銀行")}});
    connection.execute(QStringLiteral("insert into ACC_DEPART (DEP_NO, DEP_NAME, DEP_ENAME) select 'D' || N, "
                                      "cast(:name as varchar(50)) || N, 'Department ' || N from ") +
                           numbers,
                       {{"name", QStringLiteral("財務部")}, {"count", 10}});
    // Every fourth note is the bench account's open note; of the others a
    // third are cashed already and the rest belong to other accounts.
    connection.execute(
        QStringLiteral(
            "insert into CHKPAY (ID, ACNT_ID, ACNT_NO, BANK_NAME, PROVIDER_ID, PROVIDER_NAME, "
            "EXPDATE, ADVDATE, AMOUNT, RATE, CURRAMT, CHK_TYPE) select N + 1, "
            "iif(mod(N, 4) = 0, cast(:account as varchar(20)), 'A' || mod(N, 20)), '0999-000-001', :bank, "
            "'P' || mod(N, 500), cast(:provider as varchar(50)) || mod(N, 500), "
            "replace(cast(dateadd(mod(N, 900) day to date '2029-01-01') as varchar(10)), '-', '/'), "
            "replace(cast(dateadd(mod(N, 800) day to date '2029-01-01') as varchar(10)), '-', '/'), "
            "10.0 + mod(N, 1000), 30.0, 300.0 + 30 * mod(N, 1000), "
            "iif(mod(N, 4) <> 0 and mod(N, 3) = 0, '1', '0') from ") +
            numbers,
        {{"account", benchAccount},
         {"bank", QStringLiteral("華南商業銀行")},
         {"provider", QStringLiteral("廠商名稱有限公司")},
         {"count", openNotes * 4}});
}

} // namespace

sql::ConnectionParams embedded(const QString &path)
{
    sql::ConnectionParams params;
    params.database = path;
    params.user = QStringLiteral("SYSDBA");
    return params;
}

void generateDatabase(const sql::ConnectionParams &params, const BenchData &data)
{
    sql::createDatabase(params, QStringLiteral("NONE"), sql::PageWrites::Buffered);
    schema::createModuleTables(params, schema::Contents::TablesOnly);
    sql::Connection connection(params);
    connection.execute(numbersTable);
    for (int digit = 0; digit < 10; ++digit)
        connection.execute(digitInsert, {{"d", digit}});
    fillDocuments(connection, data.documents, data.linesPerDocument);
    if (data.lastDocumentLines > 0)
        fillLastDocument(connection, data.lastDocumentLines);
    fillLookups(connection, data.openNotes);
}

qint64 headerDataBytes(const sql::ConnectionParams &params)
{
    sql::Connection connection(params);
    QString texts;
    for (const char *column : {"MASTERBILLID", "BILL_DATE", "ACNT_ID", "ACNT_NO", "BANK_NAME", "EMPLOYEE_ID",
                               "AGREE", "NOTE", "CHG_DATE", "CHG_USER", "DEP_NO", "MAIN_ACCNO"})
        texts += QStringLiteral(" + coalesce(octet_length(%1), 0)").arg(QString::fromLatin1(column));
    const data::RecordTable sums = connection.query(
        QStringLiteral("select sum(cast(0 as bigint)%1), count(*) from REDEEM_MASTER").arg(texts));
    const QList<QVariant> row = sums.rows.value(0);
    constexpr int numbersPerHeader = 3;
    return row.value(0).toLongLong() + 8 * numbersPerHeader * row.value(1).toLongLong();
}

} // namespace redeem::bench
