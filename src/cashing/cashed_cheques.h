#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace redeem::sql {
class Connection;
}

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

// The cheques of `account` stored ticked in a document other than
// `ownNumber`.
HeldCheques findHeldElsewhere(sql::Connection &connection, const QString &account, const QString &ownNumber);

// Those of `chkIds` that `held` names, in the order of `chkIds`.
QList<CashedCheque> cashedAmong(const HeldCheques &held, const QStringList &chkIds);

// The tool tip of a marked cheque, naming the document that holds it.
QString cashedMark(const QString &document);

// The question asked before saving ticked cheques that other documents hold.
QString cashedChequesQuestion(const QList<CashedCheque> &cheques);

} // namespace redeem::cashing
