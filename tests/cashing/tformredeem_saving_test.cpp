// A clerk saves a cashing document in the real window: the final number
// shown, only the ticked notes stored, and a refused balance that leaves the
// document to be corrected.

#include "redeem_window_fixture.h"

#include <QDate>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace redeem::cashing {
namespace {

// Two accounts, one that can pay for its notes and one that cannot. Tests tick grid lines by
// position and then read the database directly to see what the save wrote.
class RedeemSaving : public TFormRedeemTest {
  protected:
    void SetUp() override
    {
        TFormRedeemTest::SetUp();
        // BANKSUB is what a saved document is expected to carry as MAIN_ACCNO.
        execute(QStringLiteral(
            "insert into BANK_ACCOUNT (ACNT_ID, NOW_AMT, BANKSUB) values ('A1', 1e9, '1102-01')"));
        // A balance of 100 against a note whose CURRAMT is 100.5 falls short by a half, just
        // enough for the refusal.
        execute(QStringLiteral("insert into BANK_ACCOUNT (ACNT_ID, NOW_AMT) values ('A2', 100)"));
        // Three notes for A1 let a test leave out the middle one; A2 has a single note.
        for (const auto &[id, account] :
             {std::pair{11, "A1"}, std::pair{12, "A1"}, std::pair{13, "A1"}, std::pair{21, "A2"}})
            execute(
                QStringLiteral("insert into CHKPAY (ID, ACNT_ID, EXPDATE, ADVDATE, AMOUNT, RATE, CURRAMT, "
                               "CHK_TYPE) values (:id, :account, '2001/01/01', '2001/01/01', 100, 1, 100.5, "
                               "'0')"),
                {{"id", id}, {"account", QString::fromLatin1(account)}});
    }

    // EXPECT is used for the wait because the function returns the window. The notes are in the
    // grid only after settle(), so callers may tick lines straight away.
    std::unique_ptr<TFormRedeem> newDocument(const char *account)
    {
        auto window = createWindow();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QTest::keyClick(window.get(), Qt::Key_F5);
        window->recordSets().CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"),
                                                         QString::fromLatin1(account));
        settle();
        return window;
    }

    static QString shownNumber(TFormRedeem &window)
    {
        return window.findChild<QLineEdit *>(QStringLiteral("DBEdit1"))->text();
    }

    // Gives only the first column of each row, as text. The statements therefore join several
    // columns with a bar into one value, such as 202612170001|11.
    QStringList stored(const QString &statement)
    {
        const data::RecordTable rows = sql::Connection(database.params()).query(statement);
        QStringList found;
        for (const QList<QVariant> &row : rows.rows)
            found << row.value(0).toString();
        return found;
    }
};

TEST_F(RedeemSaving, F8NumbersTheDocumentAndStoresTheTickedNotes)
{
    auto window = newDocument("A1");
    tick(*window, 0);
    tick(*window, 2);
    QTest::keyClick(window.get(), Qt::Key_F8);
    settle();

    const QString number = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001");
    EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(u'\n').toStdString();
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    EXPECT_EQ(shownNumber(*window), number);
    // The cast makes the count read 2 whatever number of decimals the column would print.
    EXPECT_EQ(stored(QStringLiteral(
                  "select MASTERBILLID || '|' || MAIN_ACCNO || '|' || cast(TOTAL_COUNT as integer) from "
                  "REDEEM_MASTER")),
              QStringList{number + QStringLiteral("|1102-01|2")});
    EXPECT_EQ(stored(QStringLiteral("select MASTERBILLID || '|' || CHK_ID from REDEEM_SUB order by CHK_ID")),
              (QStringList{number + QStringLiteral("|11"), number + QStringLiteral("|13")}));
}

TEST_F(RedeemSaving, ABalanceTooLowKeepsTheDocumentOpenForCorrection)
{
    auto window = newDocument("A2");
    tick(*window, 0);
    QTest::keyClick(window.get(), Qt::Key_F8);
    settle();

    EXPECT_EQ(boxes.warnings, QStringList{QStringLiteral("帳戶餘額不足..!")});
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    // The record set is still inserting, so nothing typed is lost, and the number below is still
    // the provisional one.
    EXPECT_EQ(window->recordSets().CDS_RedeemMaster().state(), data::RecordSetState::Insert);
    EXPECT_TRUE(shownNumber(*window).endsWith(QStringLiteral("xxxx")));
    EXPECT_TRUE(stored(QStringLiteral("select MASTERBILLID from REDEEM_MASTER")).isEmpty());

    // Unticked, the document costs nothing and is saved as a header.
    tick(*window, 0);
    QTest::keyClick(window.get(), Qt::Key_F8);
    settle();
    // The one warning is from the first try, so the second save was accepted without another.
    EXPECT_EQ(boxes.warnings.size(), 1);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REDEEM_MASTER")), QStringList{QStringLiteral("1")});
}

} // namespace
} // namespace redeem::cashing
