// The summary of ticking from a statement, however many entries it lists:
// a dialog no taller than the screen whose table scrolls, read by screen
// readers cell by cell, and copied as text.

#include "cashing/statement_summary_dialog.h"
#include "window_controls.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace redeem::cashing {
namespace {

// Builds the result of a statement match by hand, so that each row's values follow from its index,
// and the one test below shows it in the dialog. The same 300 rows are then checked through the
// table widget, through the accessibility interface and as copied text, first whole and then for
// one selected row.
StatementMatch manyLeftAlone(int count)
{
    StatementMatch match;
    // Two ticked lines and the total 1500.5 give the headline its "2 張" and "1500.50"; the 3 other
    // entries are only counted there and get no row.
    match.linesToTick = {0, 1};
    match.tickedTotal = 1500.5;
    match.otherEntries = 3;
    for (int index = 0; index < count; ++index) {
        statements::StatementEntry entry;
        entry.kind = statements::EntryKind::ChequePayment;
        entry.chequeNumber = QString::number(5000 + index);
        // Entry amounts are in hundredths: 12345 is shown as 123.45.
        entry.amount = 12345;
        entry.bookingDate = QStringLiteral("2026/12/01");
        entry.line = 10 + index;
        match.leftAlone.append({entry, LeftAloneReason::NoCandidate, 0, QString()});
    }
    return match;
}

TEST(StatementSummaryDialog, ListsHundredsOfEntriesInAScrollingTableReadAndCopiedAsText)
{
    StatementSummaryDialog dialog(nullptr, QStringLiteral("應付票據批次兌現"), manyLeftAlone(300));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("應付票據批次兌現"));
    // The frame's height counts the title bar too, so the whole window has to fit the usable
    // screen.
    EXPECT_LE(dialog.frameGeometry().height(), dialog.screen()->availableGeometry().height());

    auto *table = dialog.findChild<QTableView *>(QStringLiteral("LeftAloneEntries"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->model()->rowCount(), 300);
    EXPECT_GT(table->verticalScrollBar()->maximum(), 0) << "the table scrolls";
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("SummaryHeadline"))->text(),
              QStringLiteral("依對帳單勾選 2 張, 票面合計 1500.50.\n另有 3 筆非票據付款的項目, 未處理."));

    QList<QAccessibleInterface *> all;
    collect(QAccessible::queryAccessibleInterface(&dialog), all);
    QAccessibleTableInterface *read = nullptr;
    // The table's node is recognised by the widget behind it, not by its place in the accessible
    // tree.
    for (QAccessibleInterface *node : all)
        if (node->object() == table)
            read = node->tableInterface();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->rowCount(), 300);
    EXPECT_EQ(read->columnDescription(4), QStringLiteral("說明"));
    QStringList lastRow;
    for (int column = 0; column < read->columnCount(); ++column)
        lastRow << read->cellAt(299, column)->text(QAccessible::Name);
    EXPECT_EQ(lastRow,
              QStringList({"5299", "第 309 行", "2026/12/01", "123.45", "沒有此票據編號的待兌現票據"}));

    // Copied while no row is selected, so the text holds the whole summary.
    dialog.findChild<QPushButton *>(QStringLiteral("CopySummary"))->click();
    const QStringList copied = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    // Two headline lines, one line of column titles and 300 rows make 303; the empty part after a
    // closing line break is skipped.
    ASSERT_EQ(copied.size(), 2 + 1 + 300);
    EXPECT_EQ(copied[0], QStringLiteral("依對帳單勾選 2 張, 票面合計 1500.50."));
    EXPECT_EQ(copied[2], QStringLiteral("票據編號\t位置\t記帳日期\t金額\t說明"));
    EXPECT_EQ(copied[3], QStringLiteral("5000\t第 10 行\t2026/12/01\t123.45\t沒有此票據編號的待兌現票據"));

    table->selectRow(7);
    EXPECT_EQ(dialog.copiedText(),
              QStringLiteral("5007\t第 17 行\t2026/12/01\t123.45\t沒有此票據編號的待兌現票據\n"))
        << "a selection copies only its rows";
}

} // namespace
} // namespace redeem::cashing
