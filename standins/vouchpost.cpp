// vouchpost NUMBER S: stands in for the suite's voucher program
// "Vouchpost.exe". It records what it was given, then makes the voucher of
// the stored cashing document NUMBER: one ACC_MAIN row naming the document
// as its source (flag 'S') with a voucher number and a summary, and two
// ACC_MAST rows, the paying account's notes-payable ledger account (its
// BROWSUB) debited and its bank ledger account (the document's MAIN_ACCNO)
// credited with the document's local-currency total. A voucher made before
// for the document is replaced. The database is the host directory's
// connection definition "Orbis".

#include "hostfiles/connection_definitions.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/embedded_engine.h"
#include "platform/sql/transaction.h"
#include "standin_record.h"

#include <QJsonArray>
#include <QStringList>
#include <cstdio>

namespace {

using namespace redeem;

void makeVoucher(const QString &documentNumber)
{
    const hostfiles::ConnectionDefinitions definitions(standins::hostDirectory() +
                                                       hostfiles::ConnectionDefinitions::fileName);
    sql::Connection connection(definitions.lookup(QStringLiteral("Orbis")));
    const data::RecordTable document = connection.query(
        QStringLiteral("select BILL_DATE, MAIN_ACCNO, TOTAL_CURRAMT, ACNT_ID from REDEEM_MASTER "
                       "where MASTERBILLID = :MASTERBILLID"),
        {{"MASTERBILLID", documentNumber}});
    if (document.rows.isEmpty())
        throw Error(QStringLiteral("no stored cashing document %1").arg(documentNumber));
    const QList<QVariant> &header = document.rows.first();
    const QString voucherNumber = QStringLiteral("V") + documentNumber;
    const double total = header.value(2).toDouble();
    const data::RecordTable account =
        connection.query(QStringLiteral("select BROWSUB from BANK_ACCOUNT where ACNT_ID = :ACNT_ID"),
                         {{"ACNT_ID", header.value(3)}});
    const QVariant notesPayable = account.rows.value(0).value(0);

    sql::Transaction transaction(connection);
    const data::RecordTable earlier =
        transaction.query(QStringLiteral("select MASTERBILLID from ACC_MAIN where SOURCE_ID = :SOURCE_ID "
                                         "and SOURCE_FLAG = 'S'"),
                          {{"SOURCE_ID", documentNumber}});
    for (const QList<QVariant> &row : earlier.rows) {
        transaction.execute(QStringLiteral("delete from ACC_MAST where MASTERBILLID = :MASTERBILLID"),
                            {{"MASTERBILLID", row.value(0)}});
        transaction.execute(QStringLiteral("delete from ACC_MAIN where MASTERBILLID = :MASTERBILLID"),
                            {{"MASTERBILLID", row.value(0)}});
    }
    transaction.execute(
        QStringLiteral("insert into ACC_MAIN (MASTERBILLID, BILL_DATE, SOURCE_ID, SOURCE_FLAG, "
                       "REMARK) values (:MASTERBILLID, :BILL_DATE, :SOURCE_ID, 'S', :REMARK)"),
        {{"MASTERBILLID", voucherNumber},
         {"BILL_DATE", header.value(0)},
         {"SOURCE_ID", documentNumber},
         {"REMARK", QStringLiteral("應付票據兌現 %1").arg(documentNumber)}});
    const QString insertRow =
        QStringLiteral("insert into ACC_MAST (MASTERBILLID, ITEM_NO, ACC_NO, DEBIT, CREDIT, REMARK) "
                       "values (:MASTERBILLID, :ITEM_NO, :ACC_NO, :DEBIT, :CREDIT, :REMARK)");
    transaction.execute(insertRow, {{"MASTERBILLID", voucherNumber},
                                    {"ITEM_NO", 1},
                                    {"ACC_NO", notesPayable},
                                    {"DEBIT", total},
                                    {"CREDIT", 0.0},
                                    {"REMARK", QStringLiteral("應付票據")}});
    transaction.execute(insertRow, {{"MASTERBILLID", voucherNumber},
                                    {"ITEM_NO", 2},
                                    {"ACC_NO", header.value(1)},
                                    {"DEBIT", 0.0},
                                    {"CREDIT", total},
                                    {"REMARK", QStringLiteral("銀行存款")}});
    transaction.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    standins::recordReceipt(QStringLiteral("vouchpost"),
                            {{QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)}});
    if (arguments.size() != 2 || arguments.last() != QStringLiteral("S")) {
        std::fputs("usage: vouchpost DOCUMENT-NUMBER S\n", stderr);
        return 2;
    }
    int status = 0;
    try {
        makeVoucher(arguments.first());
    } catch (const Error &error) {
        std::fprintf(stderr, "vouchpost: %s\n", error.message().toLocal8Bit().constData());
        status = 1;
    }
    sql::shutdownFirebird();
    return status;
}
