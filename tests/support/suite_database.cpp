/*
 * Creates the tables from the cashing module's list of needs, then fills three of them with a
 * small sample. createSuiteTables must run first, on a database without these tables. Each
 * function opens a connection of its own, which closes when it returns. The inserts name their
 * columns, so they do not depend on where SITE_MEMO stands.
 */
#include "support/suite_database.h"

#include "cashing/database_needs.h"
#include "platform/sql/connection.h"

namespace redeem::testsupport {
namespace {

using cashing::ColumnKind;
using cashing::ColumnNeed;
using cashing::TableNeed;

// Only text columns differ from the type the module declares. A text of width 50 becomes
// VARCHAR(70) in CHKPAY and VARCHAR(50) in other tables. With character set NONE, Firebird counts
// a character as one byte, so these widths are bytes.
QString suiteType(const TableNeed &table, const ColumnNeed &column)
{
    if (column.kind != ColumnKind::Text)
        return cashing::declaredType(column);
    const int extra = table.name == u"CHKPAY" ? suiteNoteExtraWidth : 0;
    return QStringLiteral("VARCHAR(%1) CHARACTER SET NONE").arg(column.width + extra);
}

} // namespace

void createSuiteTables(const sql::ConnectionParams &params)
{
    sql::Connection connection(params);
    for (const TableNeed &table : cashing::neededTables()) {
        QStringList columns;
        for (const ColumnNeed &column : table.columns)
            columns << column.name + u' ' + suiteType(table, column);
        // The suite's own column sits among the module's, not after them.
        columns.insert(1, QStringLiteral("SITE_MEMO VARCHAR(40) CHARACTER SET NONE"));
        connection.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, columns.join(u',')));
    }
}

void fillSuiteSample(const sql::ConnectionParams &params)
{
    sql::Connection connection(params);
    const QString department = QStringLiteral("INSERT INTO ACC_DEPART (DEP_NO, SITE_MEMO, DEP_NAME, DEP_ENAME) "
                                              "VALUES (:DEP_NO, NULL, :DEP_NAME, NULL)");
    connection.execute(department, {{"DEP_NO", "D01"}, {"DEP_NAME", QStringLiteral("財務部")}});
    connection.execute(department, {{"DEP_NO", "D02"}, {"DEP_NAME", QStringLiteral("會計部")}});

    const QString account =
        QStringLiteral("INSERT INTO BANK_ACCOUNT (ACNT_ID, SITE_MEMO, BANK_ID, BANK_NAME, ACNT_NO, NOW_AMT, "
                       "BANKSUB) VALUES (:ACNT_ID, 'suite', :BANK_ID, :BANK_NAME, :ACNT_NO, :NOW_AMT, :BANKSUB)");
    connection.execute(account, {{"ACNT_ID", "A001"},
                                 {"BANK_ID", "004"},
                                 {"BANK_NAME", QStringLiteral("臺灣銀行 營業部")},
                                 {"ACNT_NO", "004-001-123456"},
                                 {"NOW_AMT", 1000000.0},
                                 {"BANKSUB", "1102-01"}});
    connection.execute(account, {{"ACNT_ID", "A009"},
                                 {"BANK_ID", "009"},
                                 {"BANK_NAME", QStringLiteral("彰化銀行")},
                                 {"ACNT_NO", "009-000-1"},
                                 {"NOW_AMT", 1000000.0},
                                 {"BANKSUB", QVariant()}});

    // :AMOUNT is used twice and RATE is 1, so CURRAMT equals AMOUNT.
    const QString cheque = QStringLiteral(
        "INSERT INTO CHKPAY (ID, SITE_MEMO, ACNT_ID, ACNT_NO, BANK_NAME, PROVIDER_ID, PROVIDER_NAME, EXPDATE, "
        "ADVDATE, AMOUNT, RATE, CURRAMT, CHK_TYPE) VALUES (:ID, NULL, :ACNT_ID, :ACNT_NO, :BANK_NAME, "
        ":PROVIDER_ID, :PROVIDER_NAME, :EXPDATE, :ADVDATE, :AMOUNT, 1, :AMOUNT, '0')");
    // The id also makes the payee's id: 502 gives "P502". Account number and bank name are those
    // of A001 for each cheque, 901 included, so only ACNT_ID tells the accounts apart.
    const auto open = [&](int id, const char *acntId, const QVariant &payee, double amount) {
        connection.execute(cheque, {{"ID", id},
                                    {"ACNT_ID", acntId},
                                    {"ACNT_NO", "004-001-123456"},
                                    {"BANK_NAME", QStringLiteral("臺灣銀行 營業部")},
                                    {"PROVIDER_ID", QStringLiteral("P%1").arg(id)},
                                    {"PROVIDER_NAME", payee},
                                    {"EXPDATE", "2026/11/30"},
                                    {"ADVDATE", "2026/11/20"},
                                    {"AMOUNT", amount}});
    };
    // Each choice among these three has a sum of its own: 501 and 502 make 3000, 501 and 503 make
    // 5000, all three 7000. A total therefore shows which cheques went into it.
    open(501, "A001", QVariant(), 1000);
    open(502, "A001", QStringLiteral("新光紡織廠"), 2000);
    open(503, "A001", QStringLiteral("永豐餘紙業"), 4000);
    // 30 Chinese characters: 60 bytes, where a line holds 50.
    open(901, "A009", QString(30, QChar(0x5927)), 500);
}

} // namespace redeem::testsupport
