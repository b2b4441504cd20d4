#include "cashing/statement_summary_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace redeem::cashing {
namespace {

const QStringList columnTitles = {QStringLiteral("票據編號"), QStringLiteral("位置"),
                                  QStringLiteral("記帳日期"), QStringLiteral("金額"), QStringLiteral("說明")};

QStringList cellsOf(const LeftAloneRow &row)
{
    return {row.chequeNumber, row.place, row.bookingDate, row.amount, row.reason};
}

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
    table_ = new QTableWidget(int(rows.size()), int(columnTitles.size()));
    table_->setObjectName(QStringLiteral("LeftAloneEntries"));
    table_->setAccessibleName(QStringLiteral("未勾選的對帳單項目"));
    caption->setBuddy(table_);
    table_->setHorizontalHeaderLabels(columnTitles);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->verticalHeader()->hide();
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList cells = cellsOf(rows[row]);
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            if (column == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(row, column, item);
        }
    }
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setStretchLastSection(true);
    auto *copyKey = new QShortcut(QKeySequence::Copy, table_, [this] { copy(); });
    copyKey->setContext(Qt::WidgetShortcut);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("確定"));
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
    std::set<int> selected;
    for (const QModelIndex &index : table_->selectionModel()->selectedIndexes())
        selected.insert(index.row());
    QStringList lines;
    if (selected.empty()) {
        lines << headline_ << columnTitles.join(u'\t');
        for (int row = 0; row < table_->rowCount(); ++row)
            selected.insert(row);
    }
    for (const int row : selected) {
        QStringList cells;
        for (int column = 0; column < table_->columnCount(); ++column)
            cells << table_->item(row, column)->text();
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

void StatementSummaryDialog::copy() const
{
    QApplication::clipboard()->setText(copiedText());
}

} // namespace redeem::cashing
