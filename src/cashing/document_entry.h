#pragma once

#include "cashing/statement_matching.h"
#include "platform/os/local_clock.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>

namespace redeem::sql {
class Connection;
}
namespace redeem::hostfiles {
struct SignInValues;
}

namespace redeem::cashing {

class DocumentRecordSets;

// The clerk's side of a cashing document, apart from any widget: the
// defaults of a new document and a new line, the selection of the account's
// open notes when an account is assigned, ticking, and the header totals.
// It installs its handlers on the document's record sets; the window only
// binds controls to them.
class DocumentEntry {
  public:
    using Clock = std::function<QDateTime()>;

    DocumentEntry(DocumentRecordSets &sets, sql::Connection &connection,
                  const hostfiles::SignInValues &signIn, Clock clock = &os::localNow);
    DocumentEntry(const DocumentEntry &) = delete;
    DocumentEntry &operator=(const DocumentEntry &) = delete;

    // Told the cashing date of a new document, for the date box.
    void setCashingDateShown(std::function<void(const QString &)> shown)
    {
        cashingDateShown_ = std::move(shown);
    }

    // Flips the current line between ticked and unticked and posts it; the
    // totals follow. Does nothing while the document has no line.
    void toggleTick();
    // Ticks or unticks every line in one step, leaving the clerk on the
    // same line; the totals are worked out once and the header enters edit
    // state, as for one tick. Ticking all passes over cheques that another
    // stored document holds.
    void setAllTicks(bool ticked);
    // Ticks the candidates that the cheque payments of the statement `file`
    // pay on the document's account (ACNT_NO), by the rule of ticking all:
    // the totals are worked out once and the header enters edit state, and
    // a cheque another stored document holds is passed over. Nothing
    // changes when no line matches; a file holding no entry of the account
    // raises a StatementError naming `path` and the file's accounts.
    // A cheque's number is read from `numberColumn` of CHKPAY (see
    // cheque_number_column.h).
    StatementMatch tickFromStatement(const statements::Statement &file, const QString &path,
                                     const QString &numberColumn = QStringLiteral("ID"));
    // Whether the lines are the candidates of an account chosen in this
    // document, as opposed to a stored document's lines.
    bool candidatesListed() const { return candidatesListed_; }
    // The stored document that already holds the candidate `chkId` ticked;
    // empty when none does or the lines were not selected as candidates.
    QString cashedIn(const QString &chkId) const;

    // The three header totals worked out afresh from every line in line
    // order; the header enters edit state for them. Nothing changes while
    // the document has no line.
    void RecalcTotals();

    // The name of an accounting department; empty when none matches.
    QString departmentName(const QString &depNo);

  private:
    void CDS_RedeemMasterNewRecord();
    void CDS_RedeemSubNewRecord();
    void CDS_RedeemMasterACNT_IDValidate();
    void CDS_RedeemSubAfterPost();
    // Sets CHECKED of the lines at `rows` (0-based) to `target` in one
    // batch, the totals worked out once at the end.
    void setTicks(const QList<int> &rows, const QString &target);
    // Puts the totals into the header, which enters edit state for them.
    void showTotals(int count, double amount, double localAmount);

    DocumentRecordSets &sets_;
    sql::Connection &connection_;
    const hostfiles::SignInValues &signIn_;
    Clock clock_;
    std::function<void(const QString &)> cashingDateShown_;
    // While a selection appends its lines, or all lines are ticked, the
    // totals wait for the end, so that n lines cost one walk instead of n.
    bool batching_ = false;
    QHash<QString, QString> cashedIn_;
    bool candidatesListed_ = false;
};

} // namespace redeem::cashing
