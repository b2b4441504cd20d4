// The cashing window's two search commands, run through the real window and
// the real search dialog: the menu button over 查詢F1, moving to the found
// document, and what the dialog remembers per table.

#include "dialogs/tfrmgetdata.h"
#include "platform/settings/ini_file.h"
#include "redeem_window_fixture.h"
#include "search_commands.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace redeem::cashing {
namespace {

using dialogs::TFrmgetdata;

// Match modes given to find() as its third argument. The tests use whole with a complete value
// such as 202612010003, and prefix with leading characters such as 2026120100 or with an empty
// text.
constexpr int whole = 0;
constexpr int prefix = 1;

// Every test starts from three stored documents with ascending numbers. The tests that expect the
// window not to have moved rely on it opening on the first, 202612010001.
class RedeemSearch : public TFormRedeemTest {
  protected:
    void SetUp() override
    {
        TFormRedeemTest::SetUp();
        // The documents have two, one and three lines, and no note is used twice. A list of notes
        // therefore tells which document's lines are showing, and a single note such as B1 leads
        // to one document.
        storeDocument("202612010001", {"A1", "A2"});
        storeDocument("202612010002", {"B1"});
        storeDocument("202612010003", {"C1", "C2", "C3"});
    }

    void storeDocument(const char *number, const QStringList &notes) const
    {
        execute(
            QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE) values (:n, '2026/12/01')"),
            {{"n", QString::fromLatin1(number)}});
        for (const QString &note : notes)
            execute(
                QStringLiteral("insert into REDEEM_SUB (MASTERBILLID, CHK_ID, CHECKED) values (:n, :c, 'T')"),
                {{"n", QString::fromLatin1(number)}, {"c", note}});
    }

    // Accepts by Return in the result grid. The line search test clicks BTCMDOK instead, so both
    // ways of accepting are covered.
    static void acceptWithEnter(TFrmgetdata &dialog)
    {
        auto *grid = control<QTableView>(dialog, "DBGrid1");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
    }

    // Reads the window's own record set, not the dialog's, so it tells where the window stands
    // once the dialog has closed.
    static QString currentNumber(TFormRedeem &window)
    {
        return window.recordSets().CDS_RedeemMaster().asString(QStringLiteral("MASTERBILLID"));
    }

    // Reads by row index instead of stepping through the records. The notes come in the order of
    // the record set, which the expected lists must match; a document without lines gives an empty
    // list.
    static QStringList lineNotes(TFormRedeem &window)
    {
        data::RecordSet &lines = window.recordSets().CDS_RedeemSub();
        QStringList notes;
        for (int row = 0; row < lines.recordCount(); ++row)
            notes << lines.valueAt(row, lines.fieldIndex(QStringLiteral("CHK_ID"))).toString();
        return notes;
    }

    // Opens the ini file anew at each call, so it sees what the dialog has written by then. The
    // fallback text sets a key that was never written apart from one stored with an empty value.
    // The section is the name of the searched table.
    QString searchIni(const char *section, const char *key) const
    {
        return settings::IniFile(hostDirectory + QStringLiteral("Search.ini"))
            .readString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<missing>"));
    }
};

TEST_F(RedeemSearch, AMenuButtonOverSearchOffersTheTwoSearches)
{
    auto window = createWindow();
    auto *button = control<QToolButton>(*window, "bsSkinMenuSpeedButton2");
    EXPECT_EQ(button->parentWidget()->objectName(), QStringLiteral("bsSkinPanel5"));
    EXPECT_EQ(button->geometry(), QRect(452, 0, 46, 25));
    // The button shows no text of its own, so a screen reader depends on the accessible name
    // checked below.
    EXPECT_EQ(button->text(), QString());
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("查詢選單"));
    ASSERT_NE(button->menu(), nullptr);
    QStringList items;
    for (const QAction *item : button->menu()->actions())
        items << item->text();
    EXPECT_EQ(items, QStringList({"主檔查詢", "子檔查詢"}));
    // The button takes no focus: the keyboard opens its menu with Alt+Q
    // from anywhere in the window.
    window->show();
    // A shortcut is only delivered in the active window, so being exposed would not be enough
    // here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    bool menuOpened = false;
    // Queued before the key press because an open menu can run its own event loop and hold up
    // keyClick; the timer then fires inside that loop and closes the menu. If no menu opens, it
    // fires in processEvents below, finds another active popup or none, and leaves menuOpened
    // false.
    QTimer::singleShot(0, window.get(), [menu = button->menu(), &menuOpened] {
        menuOpened = QApplication::activePopupWidget() == menu;
        menu->close();
    });
    // The key goes to the window and not to the button, as the shortcut has to work wherever the
    // focus is.
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(menuOpened);
    // The lower part of 查詢F1 stays uncovered.
    EXPECT_GT(control<QToolButton>(*window, "SpeedButton1")->geometry().bottom(),
              button->geometry().bottom());
}

TEST_F(RedeemSearch, TheHeaderSearchLandsOnTheChosenDocumentWithItsLines)
{
    auto window = createWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // N8 starts the search over the headers and N9 the one over the lines. The callback plays the
    // user in the dialog and has to close it, here by accepting.
    search(*window, "N8", [](TFrmgetdata &dialog) {
        find(dialog, 0, whole, QStringLiteral("202612010003"));
        acceptWithEnter(dialog);
    });
    EXPECT_EQ(currentNumber(*window), QStringLiteral("202612010003"));
    EXPECT_EQ(lineNotes(*window), QStringList({"C1", "C2", "C3"}));
    EXPECT_EQ(searchIni("REDEEM_MASTER", "Edit"), QStringLiteral("202612010003"));
    // Each search remembers its text under its own table, so a header search must leave the
    // section of the lines untouched.
    EXPECT_EQ(searchIni("REDEEM_SUB", "Edit"), QStringLiteral("<missing>"));
    EXPECT_EQ(boxes.errors, QStringList());
}

TEST_F(RedeemSearch, TheLineSearchLandsOnTheDocumentOfTheChosenLine)
{
    auto window = createWindow();
    search(*window, "N9", [](TFrmgetdata &dialog) {
        // The second argument picks the field by its position in the dialog's list. Position 1
        // comes back below as the remembered Combo value "1".
        find(dialog, 1, whole, QStringLiteral("B1"));
        QTest::mouseClick(control<QPushButton>(dialog, "BTCMDOK"), Qt::LeftButton);
    });
    // The chosen row is a line, yet the window has to move to the header that owns it: B1 belongs
    // to 202612010002.
    EXPECT_EQ(currentNumber(*window), QStringLiteral("202612010002"));
    EXPECT_EQ(lineNotes(*window), QStringList({"B1"}));
    EXPECT_EQ(searchIni("REDEEM_SUB", "Combo"), QStringLiteral("1"));
    EXPECT_EQ(searchIni("REDEEM_SUB", "Edit"), QStringLiteral("B1"));
    EXPECT_EQ(boxes.errors, QStringList());
}

TEST_F(RedeemSearch, TheSearchesNeedNoRight)
{
    // The permissions are written before the window is created, so it never runs with other rights
    // in this test.
    test::writePermissions(hostDirectory, windowName, 0);
    auto window = createWindow();
    search(*window, "N8", [](TFrmgetdata &dialog) {
        // The ten digits 2026120100 begin all three numbers, so the button for the last row moves
        // the choice from the first match to 202612010003.
        find(dialog, 0, prefix, QStringLiteral("2026120100"));
        QTest::mouseClick(control<QToolButton>(dialog, "dbSBtnLast"), Qt::LeftButton);
        acceptWithEnter(dialog);
    });
    EXPECT_EQ(currentNumber(*window), QStringLiteral("202612010003"));
    // A refused right would be told in the notice box ("權限不足").
    EXPECT_EQ(boxes.notices, QStringList());
    EXPECT_EQ(boxes.warnings, QStringList());
    EXPECT_EQ(boxes.errors, QStringList());
}

TEST_F(RedeemSearch, ADocumentSavedElsewhereIsFoundAndAcceptingItLeavesTheWindowWhereItIs)
{
    auto window = createWindow();
    // Stored after the window was created, so the window's own records do not hold this document
    // while the dialog's search can still find it.
    storeDocument("202612020001", {"D1"});
    QStringList found;
    search(*window, "N8", [&](TFrmgetdata &dialog) {
        find(dialog, 0, whole, QStringLiteral("202612020001"));
        const data::RecordSet *shown = dialog.SearchSource->recordSet();
        // With no result the list stays empty and the comparison after the search fails, instead
        // of the test reading a record that is not there.
        if (shown && shown->recordCount() > 0)
            found << shown->asString(QStringLiteral("MASTERBILLID"));
        acceptWithEnter(dialog);
    });
    EXPECT_EQ(found, QStringList({"202612020001"}));
    // The accepted number is not among the window's records, so the window stays on the first
    // document and keeps showing that document's lines.
    EXPECT_EQ(currentNumber(*window), QStringLiteral("202612010001"));
    EXPECT_EQ(lineNotes(*window), QStringList({"A1", "A2"}));
}

TEST_F(RedeemSearch, CancellingAfterMovingInTheGridLeavesTheWindowOnTheMovedDocument)
{
    auto window = createWindow();
    search(*window, "N8", [](TFrmgetdata &dialog) {
        auto *grid = control<QTableView>(dialog, "DBGrid1");
        grid->setFocus();
        // One step down goes from 202612010001 to 202612010002. The window follows the grid's row
        // at once, and cancelling does not take it back.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::mouseClick(control<QPushButton>(dialog, "BDCMDNOT"), Qt::LeftButton);
    });
    EXPECT_EQ(currentNumber(*window), QStringLiteral("202612010002"));
    EXPECT_EQ(lineNotes(*window), QStringList({"B1"}));
}

TEST_F(RedeemSearch, TheLinesCheckedColumnIsTitledByItsOwnLabelAndTheCalculatedNumberIsRefused)
{
    auto window = createWindow();
    QStringList titles;
    search(*window, "N9", [&](TFrmgetdata &dialog) {
        // An empty prefix fills the grid without narrowing it. The titles are collected here,
        // before the second find() below is refused.
        find(dialog, 1, prefix, QString());
        QAccessibleInterface *grid =
            QAccessible::queryAccessibleInterface(control<QTableView>(dialog, "DBGrid1"));
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(grid->tableInterface(), nullptr);
        for (int column = 0; column < grid->tableInterface()->columnCount(); ++column)
            titles << grid->tableInterface()->columnDescription(column);

        auto *fields = control<QComboBox>(dialog, "ComboBox1");
        const int number = fields->findText(QStringLiteral("序"));
        // A failed ASSERT leaves only this callback, not the test; the expectations after the
        // search still run.
        ASSERT_GE(number, 0);
        find(dialog, number, prefix, QString());
    });
    EXPECT_EQ(titles.value(0), QStringLiteral("單號"));
    // value() gives an empty string for an index out of range, so a grid without columns fails the
    // comparison instead of crashing.
    EXPECT_EQ(titles.value(titles.size() - 1), QStringLiteral("兌現"));
    EXPECT_FALSE(titles.contains(QStringLiteral("序")));
    // Asserted and not just expected, because the next line takes the first error and needs one to
    // exist. The box names the field, RECID, and not its label 序.
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(boxes.errors.first().contains(QStringLiteral("RECID"))) << boxes.errors.first().toStdString();
    EXPECT_EQ(currentNumber(*window), QStringLiteral("202612010001"));
}

} // namespace
} // namespace redeem::cashing
