/*
 * Shows the result of a statement match: the headline, a table of the entries left alone, and a
 * way to copy them as text. The constructor turns the match into display rows once and gives them
 * to a read-only model, so the dialog keeps no reference to the match. The copy button and the
 * table's copy key both lead to copy(), which puts on the clipboard what copiedText() reads back
 * from the table's model and selection.
 */
#include "cashing/statement_summary_dialog.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <set>

namespace redeem::cashing {
namespace {

// The order is shared with cellOf(), and data() aligns column 3, the amount; moving a title means
// changing both. The column count follows from this list.
const QStringList columnTitles = {QStringLiteral("票據編號"), QStringLiteral("位置"),
                                  QStringLiteral("記帳日期"), QStringLiteral("金額"), QStringLiteral("說明")};

QString cellOf(const LeftAloneRow &row, int column)
{
    switch (column) {
    case 0:
        return row.chequeNumber;
    case 1:
        return row.place;
    case 2:
        return row.bookingDate;
    case 3:
        return row.amount;
    default:
        return row.reason;
    }
}

// The entries left alone as a table: a file may leave tens of thousands,
// which a view shows row by row as they scroll into sight.
class LeftAloneModel : public QAbstractTableModel {
  public:
    LeftAloneModel(QList<LeftAloneRow> rows, QObject *parent)
        : QAbstractTableModel(parent), rows_(std::move(rows))
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // Qt asks for the children of a cell in the same way; a table has none, so a valid parent
        // gets 0.
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(columnTitles.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return cellOf(rows_[index.row()], index.column());
        if (role == Qt::TextAlignmentRole && index.column() == 3)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // value() answers an empty string for a section outside the list, where indexing would
        // fail.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return columnTitles.value(section);
        return {};
    }

  private:
    QList<LeftAloneRow> rows_;
};

} // namespace

StatementSummaryDialog::StatementSummaryDialog(QWidget *parent, const QString &title,
                                               const StatementMatch &match)
    : QDialog(parent), headline_(statementHeadline(match))
{
    setObjectName(QStringLiteral("StatementSummary"));
    setWindowTitle(title);

    auto *headline = new QLabel(headline_);
    headline->setObjectName(QStringLiteral("SummaryHeadline"));
    headline->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    const QList<LeftAloneRow> rows = leftAloneRows(match);
    auto *caption = new QLabel(rows.isEmpty() ? QStringLiteral("對帳單的票據付款都已勾選.")
                                              : QStringLiteral("未勾選的對帳單項目 %1 筆:").arg(rows.size()));
    table_ = new QTableView;
    // setModel() does not take ownership; the table as parent is what deletes the model.
    table_->setModel(new LeftAloneModel(rows, table_));
    table_->setObjectName(QStringLiteral("LeftAloneEntries"));
    table_->setAccessibleName(QStringLiteral("未勾選的對帳單項目"));
    caption->setBuddy(table_);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->verticalHeader()->hide();
    // Widths from the first rows: measuring every row of a long list would
    // keep the clerk waiting.
    table_->horizontalHeader()->setResizeContentsPrecision(200);
    // Has to follow the precision set above, which this call uses when it measures the columns.
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setStretchLastSection(true);
    auto *copyKey = new QShortcut(QKeySequence::Copy, table_, [this] { copy(); });
    // The key works only while the table itself has the focus, so that copying text selected in
    // the headline is left to the label.
    copyKey->setContext(Qt::WidgetShortcut);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("確定"));
    // The action role adds a button that neither accepts nor rejects, so the dialog stays open
    // after copying.
    QPushButton *copyButton = buttons->addButton(QStringLiteral("複製(&C)"), QDialogButtonBox::ActionRole);
    copyButton->setObjectName(QStringLiteral("CopySummary"));
    copyButton->setAccessibleName(QStringLiteral("複製"));
    connect(copyButton, &QPushButton::clicked, this, &StatementSummaryDialog::copy);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(headline);
    layout->addWidget(caption);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
    resize(760, 420);
}

QString StatementSummaryDialog::copiedText() const
{
    // The selection lists cells, five for a full row. The set reduces them to one number per row
    // and sorts them, so rows clicked in the order 7, 2 are copied as 2, 7.
    std::set<int> selected;
    for (const QModelIndex &index : table_->selectionModel()->selectedIndexes())
        selected.insert(index.row());
    QStringList lines;
    // With nothing selected the whole table is copied, headed by the headline and the column
    // titles; a selection is copied as bare rows. An empty table still gives the two heading
    // parts.
    if (selected.empty()) {
        lines << headline_ << columnTitles.join(u'\t');
        for (int row = 0; row < table_->model()->rowCount(); ++row)
            selected.insert(row);
    }
    for (const int row : selected) {
        QStringList cells;
        for (int column = 0; column < table_->model()->columnCount(); ++column)
            cells << table_->model()->index(row, column).data().toString();
        // Tabs between cells and a line break after each row let a spreadsheet paste the text into
        // separate cells.
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

void StatementSummaryDialog::copy() const
{
    QApplication::clipboard()->setText(copiedText());
}

} // namespace redeem::cashing
