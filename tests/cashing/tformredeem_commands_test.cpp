// The cashing window driven through its command bar and function keys, as a
// clerk browses, edits, cancels and re-reads documents.

#include "admin/power_file.h"
#include "redeem_window_fixture.h"
#include "window_controls.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace redeem::cashing {
namespace {

// The two documents have different numbers of lines, two and one, so the line count alone shows
// whose lines are loaded.
class RedeemCommands : public TFormRedeemTest {
  protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, since storing a document goes through its
        // database.
        TFormRedeemTest::SetUp();
        storeDocument("202611300001", 2);
        storeDocument("202611300002", 1);
    }

    // Writes straight to the tables and past any open window, so a test can also use it to play
    // another program that stores a document meanwhile. A document's cheques are numbered from 1,
    // so 2 lines give cheques 1 and 2.
    void storeDocument(const char *number, int lines) const
    {
        execute(
            QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE) values (:n, '2026/11/30')"),
            {{"n", QString::fromLatin1(number)}});
        for (int line = 1; line <= lines; ++line)
            execute(
                QStringLiteral("insert into REDEEM_SUB (MASTERBILLID, CHK_ID, CHECKED) values (:n, :c, 'T')"),
                {{"n", QString::fromLatin1(number)}, {"c", QString::number(line)}});
    }

    static QString currentNumber(TFormRedeem &window)
    {
        return window.recordSets().CDS_RedeemMaster().asString(QStringLiteral("MASTERBILLID"));
    }
};

TEST_F(RedeemCommands, NavigationButtonsMoveTheDocumentAndReloadItsLines)
{
    auto window = createWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(currentNumber(*window), QStringLiteral("202611300001"));
    EXPECT_EQ(window->recordSets().CDS_RedeemSub().recordCount(), 2);

    // Number and line count are checked together: a move that changed the header but kept the old
    // lines would show 202611300002 with 2 lines.
    click(*window, "dbSBtnNext");
    EXPECT_EQ(currentNumber(*window), QStringLiteral("202611300002"));
    EXPECT_EQ(window->recordSets().CDS_RedeemSub().recordCount(), 1);

    click(*window, "dbSBtnFirst");
    EXPECT_EQ(currentNumber(*window), QStringLiteral("202611300001"));
    EXPECT_EQ(window->recordSets().CDS_RedeemSub().recordCount(), 2);
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
}

TEST_F(RedeemCommands, EditAndCancelByKeyFollowTheStatusLine)
{
    auto window = createWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->statusText(), QStringLiteral("資料檢視狀態..."));

    press(*window, Qt::Key_F7);
    EXPECT_EQ(window->recordSets().CDS_RedeemMaster().state(), data::RecordSetState::Edit);
    EXPECT_EQ(window->statusText(), QStringLiteral("資料編輯狀態..."));

    press(*window, Qt::Key_F9);
    EXPECT_EQ(window->recordSets().CDS_RedeemMaster().state(), data::RecordSetState::Browse);
    EXPECT_EQ(window->statusText(), QStringLiteral("資料檢視狀態..."));

    // Saving with nothing being edited is told as an error and not ignored. As the whole list is
    // compared, this also proves that F7 and F9 before it raised none.
    press(*window, Qt::Key_F8);
    EXPECT_EQ(boxes.errors,
              QStringList{QStringLiteral("CDS_RedeemMaster: Dataset not in edit or insert mode")});
}

TEST_F(RedeemCommands, RefreshShowsDocumentsStoredMeanwhile)
{
    auto window = createWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Stored after the window has read its documents, so it can appear only through a new read.
    storeDocument("202612010001", 3);

    click(*window, "dbSBtnRefresh");
    // This counts documents, the two from the setup and the new one, and not the three lines the
    // new document happens to have.
    EXPECT_EQ(window->recordSets().CDS_RedeemMaster().recordCount(), 3);
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
}

TEST_F(RedeemCommands, TheEditRightGatesTheEditKey)
{
    // Set before the window is created, because the rights file is read at that point. Just the
    // edit right is taken away.
    admin::setWindowRights(hostDirectory + QStringLiteral("Power.dat"), windowName, {{"S_EDIT", 0}});
    auto window = createWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    press(*window, Qt::Key_F7);
    // A missing right is a notice and not an error, and the header must not have entered edit
    // state behind it.
    EXPECT_EQ(boxes.notices, QStringList{QStringLiteral("權限不足...!")});
    EXPECT_EQ(window->recordSets().CDS_RedeemMaster().state(), data::RecordSetState::Browse);
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
}

} // namespace
} // namespace redeem::cashing
