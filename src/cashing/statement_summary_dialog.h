#pragma once

#include "cashing/statement_matching.h"

#include <QDialog>

class QTableView;

namespace redeem::cashing {

// What ticking from a statement did, in a dialog of its own: the count and
// face total ticked above a table of every entry left alone (cheque number,
// place in the file, booking date, amount, reason), which scrolls however
// long it grows and copies as text.
class StatementSummaryDialog : public QDialog {
    Q_OBJECT

  public:
    StatementSummaryDialog(QWidget *parent, const QString &title, const StatementMatch &match);

    // The selected rows, or all of them with the headline when none is
    // selected, as tab-separated lines.
    QString copiedText() const;

  private:
    void copy() const;

    QString headline_;
    QTableView *table_ = nullptr;
};

} // namespace redeem::cashing
