#pragma once

#include "platform/data/record_table.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace redeem::sql {
class Connection;
class Statement;
} // namespace redeem::sql

namespace redeem::cashing {

// A cheque already stored ticked in another cashing document. Nothing in the
// stored data reserves a cheque for one document, so the window marks such
// cheques among the candidates and asks before a save cashes one again.
struct CashedCheque {
    QString chkId;
    QString document; // the lowest number of the documents holding it
};

// The lowest number of the documents holding each cheque, by cheque number.
using HeldCheques = QHash<QString, QString>;

// What a save reads of its account before it numbers the document.
struct AccountReading {
    // The account's row in BANK_ACCOUNT, every column; no row when the
    // account is not stored.
    data::RecordTable account;
    // The cheques of the account stored ticked in a document other than the
    // one being saved.
    HeldCheques held;
};

// The account `account` and its cheques held by documents other than
// `ownNumber`, in one request to the database: a save asks both before it
// numbers, and far from the server each request costs a round trip.
// `statement` is accountStatement()'s, kept from one save to the next.
AccountReading readAccount(sql::Statement &statement, const QString &account, const QString &ownNumber);
// The statement readAccount() runs, on `connection`; prepared when first run.
sql::Statement accountStatement(sql::Connection &connection);

// Those of `chkIds` that `held` names, in the order of `chkIds`.
QList<CashedCheque> cashedAmong(const HeldCheques &held, const QStringList &chkIds);

// The tool tip of a marked cheque, naming the document that holds it.
QString cashedMark(const QString &document);

// The question asked before saving ticked cheques that other documents hold.
QString cashedChequesQuestion(const QList<CashedCheque> &cheques);

} // namespace redeem::cashing
