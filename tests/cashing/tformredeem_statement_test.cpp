// The clerk ticks from a bank statement in the real window: the command
// beside 全部勾選 and when it is offered, the dialog with the account's CSV
// profile, the summary, and a bad file that leaves the document alone.

#include "redeem_window_fixture.h"
#include "support/statement_files.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <optional>

namespace redeem::cashing {
namespace {

using statements::StatementFormat;

class RedeemStatement : public TFormRedeemTest {
  protected:
    void SetUp() override
    {
        TFormRedeemTest::SetUp();
        execute(QStringLiteral("insert into BANK_ACCOUNT (ACNT_ID, BANK_NAME, NOW_AMT) values ('A1', '台灣銀行', 1e9)"));
        for (const auto &[id, amount] : {std::pair{21, 100.0}, {22, 200.0}, {23, 300.0}})
            execute(QStringLiteral("insert into CHKPAY (ID, ACNT_ID, ADVDATE, AMOUNT, RATE, CURRAMT, CHK_TYPE) "
                                   "values (:id, 'A1', '2001/01/01', :amount, 1, :amount, '0')"),
                    {{"id", id}, {"amount", amount}});
    }

    static QAction *command(TFormRedeem &window)
    {
        return window.findChild<QAction *>(QStringLiteral("ActionTickStatement"));
    }

    static QStringList totals(TFormRedeem &window)
    {
        QStringList shown;
        for (const char *edit : {"DBEdit6", "DBEdit7", "DBEdit8"})
            shown << window.findChild<QLineEdit *>(QString::fromLatin1(edit))->text();
        return shown;
    }

    // Presses Ctrl+B in the line grid and answers the dialog with `path` in
    // `format`, with the CSV columns of `csv` when given.
    static void tickFrom(TFormRedeem &window, const QString &path, StatementFormat format,
                         std::optional<statements::CsvProfile> csv = std::nullopt)
    {
        QTimer::singleShot(0, &window, [=] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("依對帳單勾選"));
            dialog->findChild<QLineEdit *>(QStringLiteral("StatementFile"))->setText(path);
            auto *formats = dialog->findChild<QComboBox *>(QStringLiteral("StatementFormat"));
            formats->setCurrentIndex(formats->findData(int(format)));
            if (csv) {
                dialog->findChild<QSpinBox *>(QStringLiteral("ChequeColumn"))->setValue(csv->chequeColumn);
                dialog->findChild<QSpinBox *>(QStringLiteral("AmountColumn"))->setValue(csv->amountColumn);
                dialog->findChild<QSpinBox *>(QStringLiteral("DateColumn"))->setValue(csv->dateColumn);
            }
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        auto *grid = window.findChild<QTableView *>(QStringLiteral("bsSkinDBGrid1"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_B, Qt::ControlModifier);
        settle();
    }

    QTemporaryDir files;
};

TEST_F(RedeemStatement, OfferedOnlyAmongTheCandidatesOfADocumentBeingEntered)
{
    execute(QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE, ACNT_ID) "
                           "values ('200101010001', '2001/01/01', 'A1')"));
    execute(QStringLiteral("insert into REDEEM_SUB (MASTERBILLID, CHK_ID, AMOUNT, CHECKED) "
                           "values ('200101010001', '21', 100, 'T')"));
    auto window = shownWindow();
    QAction *tickStatement = command(*window);
    ASSERT_NE(tickStatement, nullptr);
    EXPECT_FALSE(tickStatement->isEnabled()) << "a browsed stored document";
    window->recordSets().CDS_RedeemMaster().edit();
    EXPECT_FALSE(tickStatement->isEnabled()) << "its stored lines are no candidates";

    window->recordSets().CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    EXPECT_TRUE(tickStatement->isEnabled());
    window->recordSets().CDS_RedeemMaster().cancel();
    EXPECT_FALSE(tickStatement->isEnabled());
}

TEST_F(RedeemStatement, ACsvStatementTicksWhatItPaysKeepsTheProfileAndSummarises)
{
    auto window = shownWindow();
    window->recordSets().CDS_RedeemMaster().insert();
    window->recordSets().CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    settle();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    const QString path = testsupport::writeStatement(
        files.path(), StatementFormat::Csv, {{"21", 100, today}, {"23", 301, today}});

    // The written CSV's columns differ from the profile's defaults.
    tickFrom(*window, path, StatementFormat::Csv, testsupport::writtenCsvProfile());
    EXPECT_EQ(boxes.errors, QStringList());
    EXPECT_EQ(totals(*window), QStringList({"1", "100", "100"}));
    EXPECT_EQ(boxes.notices,
              QStringList({QStringLiteral("依對帳單勾選 1 張, 票面合計 100.00.\n未勾選的對帳單項目 1 筆:\n"
                                          "票據 23, 金額 301.00, 記帳 %1: 票面金額不符: 對帳單 301.00, 票據 300.00.")
                               .arg(today)}));
    EXPECT_EQ(statements::CsvProfileFile(hostDirectory).load(QStringLiteral("A1")), testsupport::writtenCsvProfile())
        << "the account's profile is kept for the next statement";
}

TEST_F(RedeemStatement, ABadFileIsReportedByNameAndTicksNothing)
{
    auto window = shownWindow();
    window->recordSets().CDS_RedeemMaster().insert();
    window->recordSets().CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    settle();
    const QString path = files.filePath(QStringLiteral("statement.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html/>");
    file.close();

    tickFrom(*window, path, StatementFormat::Camt053);
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(boxes.errors.first().contains(path)) << boxes.errors.first().toStdString();
    EXPECT_EQ(boxes.notices, QStringList());
    EXPECT_EQ(totals(*window), QStringList({"0", "0", "0"}));
}

} // namespace
} // namespace redeem::cashing
