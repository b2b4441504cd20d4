// The search dialog's searches on a real database: the match modes, texts
// with quotes and wildcards, the refusals, the grid's titles, the reset and
// the searches that run by themselves.

#include "search_dialog_fixture.h"
#include "support/qt_printers.h"

#include <QAccessible>
#include <QAccessibleTableInterface>

namespace redeem::dialogs::test {
namespace {

// The field and the mode are indexes for choose(). The expected codes are in sorted order, and an
// empty list means that the search must end in the "not found" notice.
struct MatchCase {
    const char *name;
    int field;
    int mode;
    QString text;
    QStringList found;
};

// gtest finds this by its name and prints the case's name in messages instead of the bytes of the
// struct.
void PrintTo(const MatchCase &c, std::ostream *out)
{
    *out << c.name;
}

class MatchModes : public SearchDialogTest, public ::testing::WithParamInterface<MatchCase> {};

// These indexes follow the order of goodsFields(), which is the order of the entries in the field
// box. They must change together.
constexpr int nameField = 0;
constexpr int codeField = 1;
constexpr int seqField = 2;
// Places of the match modes among the radio buttons, as modes() lists them.
constexpr int whole = 0;
constexpr int prefix = 1;
constexpr int anywhere = 2;

// The grid's column titles, left to right, as it shows them now.
QStringList titles(const QTableView &grid)
{
    QStringList shown;
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        shown << grid.model()->headerData(column, Qt::Horizontal).toString();
    return shown;
}

TEST_P(MatchModes, FindTheRowsWhoseColumnMatchesTheText)
{
    const MatchCase &c = GetParam();
    QStringList found;
    run(create(), [&](TFrmgetdata &dialog) {
        choose(dialog, c.field, c.mode, c.text);
        clickSearch(dialog);
        // Read while the dialog is still open, as it may be gone or changed once run() has
        // returned.
        found = shownCodes(dialog);
        // Without rows the grid keeps showing the caller's records.
        if (c.found.isEmpty()) {
            EXPECT_EQ(dialog.SearchSource->recordSet(), goods.get());
        }
    });
    // The cases test which rows are found, not their order.
    found.sort();
    EXPECT_EQ(boxes.errors, QStringList());
    // The codes are not compared here: the grid is still on the caller's records, so shownCodes()
    // gave all eight of them.
    if (c.found.isEmpty()) {
        EXPECT_EQ(boxes.notices, QStringList({"找不到該條件資料!"}));
    } else {
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(boxes.notices, QStringList());
    }
}

// G7 is left out because its name is null, and a comparison with null is not true in SQL, even for
// a pattern that takes any text.
const QStringList everyName = {"G1", "G2", "G3", "G4", "G5", "G6", "G8"};

// Case counts, so "Ap" finds Apple and Apricot but not APPLE. The wildcards work inside the typed
// text: "50%" as a whole value finds "50%_off", and "A_r" as a prefix fits the "Apr" of Apricot
// but not the "App" of Apple. The last text has 20 letters, the full width of NAME, and must end
// in the notice, not in a database error. The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Searches, MatchModes,
    ::testing::Values(
        MatchCase{"WholeValue", nameField, whole, "Apple", {"G1"}},
        MatchCase{"WholeValueKeepsCase", nameField, whole, "apple", {}},
        MatchCase{"WholeValueIsNotTrimmed", nameField, whole, "Apple ", {}},
        MatchCase{"Prefix", nameField, prefix, "Ap", {"G1", "G2"}},
        MatchCase{"Anywhere", nameField, anywhere, "an", {"G3"}},
        MatchCase{"AnotherField", codeField, whole, "G3", {"G3"}},
        MatchCase{"EmptyWholeFindsEmptyValues", nameField, whole, "", {"G4"}},
        MatchCase{"EmptyPrefixFindsEveryValue", nameField, prefix, "", everyName},
        MatchCase{"EmptyAnywhereFindsEveryValue", nameField, anywhere, "", everyName},
        MatchCase{"AQuoteIsAPlainCharacter", nameField, anywhere, "'", {"G5"}},
        MatchCase{"AQuoteInAWholeValue", nameField, whole, "O'Brien", {"G5"}},
        MatchCase{"QuotesNeverChangeTheStatement", nameField, anywhere, "' or ''='", {}},
        MatchCase{"PercentIsAWildcard", nameField, whole, "50%", {"G6"}},
        MatchCase{"UnderscoreIsAWildcard", nameField, prefix, "A_r", {"G2"}},
        MatchCase{"ATextAsWideAsTheColumnIsSearched", nameField, anywhere, "ABCDEFGHIJKLMNOPQRST", {}}),
    [](const ::testing::TestParamInfo<MatchCase> &info) { return info.param.name; });

// SEQ is offered in the field box but is no column of GOODS, so the database refuses the
// statement. What the grid shows then depends on whether a result was there before.
TEST_F(SearchDialogTest, ACalculatedFieldGivesTheDatabasesErrorAndAnEarlierResultIsEmptied)
{
    run(create(), [&](TFrmgetdata &dialog) {
        auto *grid = control<QTableView>(dialog, "DBGrid1");
        const QStringList callersTitles = titles(*grid);
        // NOTE has an empty label, so its title is the field's name.
        ASSERT_EQ(callersTitles, QStringList({"名稱", "代號", "序", "NOTE"}));

        // As the first search: the grid keeps the caller's records under
        // their own titles, in their own order.
        choose(dialog, seqField, anywhere, "1");
        clickSearch(dialog);
        EXPECT_EQ(dialog.SearchSource->recordSet(), goods.get());
        EXPECT_EQ(titles(*grid), callersTitles);

        choose(dialog, nameField, prefix, "Ap");
        clickSearch(dialog);
        ASSERT_EQ(shownCodes(dialog).size(), 2);
        // The result has the table's column order, with CODE first, while the caller's set begins
        // with NAME. The first title therefore tells which of the two the grid shows.
        ASSERT_EQ(titles(*grid).value(0), "代號");

        // After a result: the closed result leaves the grid with no rows
        // and no columns, so no column carries a title from this search.
        choose(dialog, seqField, anywhere, "1");
        clickSearch(dialog);

        EXPECT_EQ(shownCodes(dialog), QStringList());
        // The grid's model is checked besides the record set, so rows left standing on the screen
        // would be noticed.
        EXPECT_EQ(grid->model()->rowCount(), 0);
        EXPECT_EQ(titles(*grid), QStringList());
    });
    // One error for each of the two SEQ searches, with the same text, as both send the same
    // search. The search between them adds none.
    ASSERT_EQ(boxes.errors.size(), 2);
    EXPECT_EQ(boxes.errors.last(), boxes.errors.first());
    EXPECT_TRUE(boxes.errors.first().contains(QStringLiteral("SEQ"))) << boxes.errors.first().toStdString();
    EXPECT_EQ(boxes.notices, QStringList());
}

TEST_F(SearchDialogTest, TheResultsColumnsAreTitledByTheLabelsOfTheFieldsOfTheSameName)
{
    // This local list hides the titles() function above.
    QStringList titles;
    run(create(), [&](TFrmgetdata &dialog) {
        choose(dialog, codeField, prefix, "G");
        clickSearch(dialog);
        // The titles are read through the accessible table, so the test covers what a screen
        // reader is told and not only the model.
        QAccessibleInterface *grid =
            QAccessible::queryAccessibleInterface(control<QTableView>(dialog, "DBGrid1"));
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(grid->tableInterface(), nullptr);
        for (int column = 0; column < grid->tableInterface()->columnCount(); ++column)
            titles << grid->tableInterface()->columnDescription(column);
    });
    // The table's own order; the calculated field has no column, and a
    // column the caller does not list keeps its name.
    EXPECT_EQ(titles, QStringList({"代號", "名稱", "NOTE", "PLACE"}));
}

TEST_F(SearchDialogTest, AnEmptyFieldBoxOrTextNamingNoFieldChangesNothing)
{
    run(create(), [&](TFrmgetdata &dialog) {
        auto *fields = control<QComboBox>(dialog, "ComboBox1");
        // A usable search is set up first, so that the empty field box is the one thing that can
        // stop it.
        choose(dialog, codeField, prefix, "G");
        fields->setCurrentIndex(-1);
        clickSearch(dialog);
        EXPECT_EQ(boxes.notices, QStringList({"請選擇查詢條件!"}));

        // This puts a text in the box that matches no entry. The answer is an error that quotes
        // the text, not the notice for an empty box.
        fields->setEditText(QStringLiteral("價格"));
        clickSearch(dialog);
        EXPECT_EQ(boxes.errors.size(), 1);
        EXPECT_TRUE(boxes.errors.value(0).contains(QStringLiteral("價格")));
        EXPECT_EQ(dialog.SearchSource->recordSet(), goods.get());
    });
    // Still the one notice from the empty box: the unknown name added only an error.
    EXPECT_EQ(boxes.notices, QStringList({"請選擇查詢條件!"}));
}

TEST_F(SearchDialogTest, TheResetClearsTheTextAndShowsTheCallersRecordsAgain)
{
    run(create(), [&](TFrmgetdata &dialog) {
        choose(dialog, nameField, whole, "Banana");
        clickSearch(dialog);
        // Makes sure a result is on show, as otherwise the reset would have nothing to undo.
        ASSERT_EQ(shownCodes(dialog), QStringList({"G3"}));

        QTest::mouseClick(control<QToolButton>(dialog, "SpeedButton2"), Qt::LeftButton);

        EXPECT_EQ(control<QLineEdit>(dialog, "Edit1")->text(), QString());
        EXPECT_EQ(dialog.SearchSource->recordSet(), goods.get());
        EXPECT_EQ(checkedMode(dialog), whole);
        auto *fields = control<QComboBox>(dialog, "ComboBox1");
        QStringList labels;
        for (int entry = 0; entry < fields->count(); ++entry)
            labels << fields->itemText(entry);
        // The field box must hold each entry once and in the same order; a reset that filled it
        // again without clearing would double the list.
        EXPECT_EQ(labels, QStringList({"名稱", "代號", "序", "NOTE"}));
        EXPECT_EQ(fields->currentIndex(), nameField);
    });
}

TEST_F(SearchDialogTest, EnterInTheTextAndLeavingTheModesSearchByThemselves)
{
    run(create(), [&](TFrmgetdata &dialog) {
        auto *text = control<QLineEdit>(dialog, "Edit1");
        choose(dialog, nameField, whole, "");
        text->setFocus();
        // With an empty text Return does nothing, although the same choice through the search
        // button would find G4, whose name is empty.
        QTest::keyClick(text, Qt::Key_Return);
        EXPECT_EQ(boxes.notices, QStringList()) << "no search with an empty text";
        EXPECT_EQ(dialog.SearchSource->recordSet(), goods.get());

        text->setText(QStringLiteral("Apple"));
        QTest::keyClick(text, Qt::Key_Return);
        EXPECT_EQ(shownCodes(dialog), QStringList({"G1"}));

        // The focus has to be on a mode button first, because the search starts when it leaves the
        // modes.
        modes(dialog)[prefix]->setFocus();
        modes(dialog)[prefix]->setChecked(true);
        // The text is set before the focus moves, since the search that the move starts reads it
        // at that moment. No key or button is pressed: "Ban" as a prefix finds Banana, G3.
        text->setText(QStringLiteral("Ban"));
        text->setFocus();
        EXPECT_EQ(shownCodes(dialog), QStringList({"G3"}));
    });
    EXPECT_EQ(boxes.errors, QStringList());
}

TEST_F(SearchDialogTest, BeforeAnySearchTheGridMovesTheCallersOwnRecord)
{
    const bool accepted = run(create(), [&](TFrmgetdata &dialog) {
        auto *grid = control<QTableView>(dialog, "DBGrid1");
        EXPECT_EQ(grid->model()->rowCount(), goods->recordCount());
        grid->setFocus();
        // The set opens on record 1. Down moves it to 2 and the next button to 3, which is G3 in
        // the order by CODE.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::mouseClick(control<QToolButton>(dialog, "dbSBtnNext"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(dialog, "BDCMDNOT"), Qt::LeftButton);
    });
    EXPECT_FALSE(accepted);
    // The move stays in the caller's own record set, even though the dialog was closed without
    // accepting.
    EXPECT_EQ(goods->recordNumber(), 3);
    EXPECT_EQ(goods->asString(QStringLiteral("CODE")), QStringLiteral("G3"));
}

TEST_F(SearchDialogTest, AfterASearchTheGridAndTheRecordButtonsMoveInTheResultOnly)
{
    run(create(), [&](TFrmgetdata &dialog) {
        auto *first = control<QToolButton>(dialog, "dbSBtnFirst");
        auto *last = control<QToolButton>(dialog, "dbSBtnLast");
        // On the first record there is nothing before it, so the first button is off and the last
        // button on. Moving to the last record must swap them.
        EXPECT_FALSE(first->isEnabled());
        EXPECT_TRUE(last->isEnabled());
        EXPECT_EQ(last->toolTip(), QStringLiteral("末筆記錄"));
        choose(dialog, nameField, prefix, "Ap");
        clickSearch(dialog);
        ASSERT_EQ(shownCodes(dialog).size(), 2);

        QTest::mouseClick(last, Qt::LeftButton);

        EXPECT_EQ(dialog.SearchSource->recordSet()->recordNumber(), 2);
        EXPECT_FALSE(last->isEnabled());
        EXPECT_TRUE(first->isEnabled());
        // Grid rows count from 0 and record numbers from 1, so record 2 is row 1.
        EXPECT_EQ(control<QTableView>(dialog, "DBGrid1")->currentIndex().row(), 1);
    });
    // The caller's set still stands on its first record, which shows that the buttons moved only
    // in the result.
    EXPECT_EQ(goods->recordNumber(), 1);
}

} // namespace
} // namespace redeem::dialogs::test
