// A combo box whose list comes from a lookup record set: the list, picking
// and typing codes, and the hook before the list drops down.

#include "platform/data/record_set_error.h"
#include "platform/ui/data_lookup_combo.h"

#include <QAccessible>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace redeem::ui {
namespace {

using data::DataSource;
using data::FieldDef;
using data::FieldKind;
using data::ProviderCommand;
using data::RecordSet;
using data::RecordSetState;
using data::RecordTable;

// Drives a lookup combo over two in-memory record sets: a header whose DEP_NO the combo edits, and
// a departments set that fills the list. Tests pick rows, type codes or drop the list down, then
// compare the stored field, the combo's text and two logs. The log of validated codes tells a code
// that was dropped before assignment from one that was assigned and refused, which also lands in
// the failures. Tests with several cases call SetUp again for each, so SetUp has to replace the
// sets, sources and combo and empty both logs.
FieldDef field(const QString &name)
{
    return data::fieldDef(name, FieldKind::Text);
}

// Returns the set still closed, so that the caller can install validators before opening it.
std::unique_ptr<RecordSet> makeSet(const QString &name, const QList<FieldDef> &fields,
                                   const QList<QList<QVariant>> &rows)
{
    auto set = std::make_unique<RecordSet>(name, fields);
    set->setProvider([fields, rows](const ProviderCommand &) { return RecordTable{fields, rows}; });
    return set;
}

// A document "H" choosing its department from the lookup "D"; department "X9" is refused.
class LookupComboTest : public testing::Test {
  protected:
    void SetUp() override
    {
        failures.clear();
        // The first record holds D02, which is row 1 of the list, so a combo that merely defaults
        // to row 0 would be noticed.
        header = makeSet("H", {field("ID"), field("DEP_NO")}, {{"1", "D02"}, {"2", "D01"}});
        departments = makeSet("D", {field("DEP_NAME"), field("DEP_NO"), field("DEP_ENAME")},
                              {{"Sales", "D01", "s"}, {"Stores", "D02", "t"}, {"Refused", "X9", "r"}});
        validated.clear();
        header->setValidator("DEP_NO", [this](RecordSet &s) {
            // Logged before the check, so a refused code appears here as well.
            validated << s.asString("DEP_NO");
            if (s.asString("DEP_NO") == "X9")
                throw data::RecordSetError(s.name(), "no such department");
        });
        header->open();
        departments->open();
        // When a test calls SetUp again, the old combo still exists while its sets and sources are
        // replaced. The sources and the combo therefore have to cope with losing what they are
        // bound to.
        headerSource = std::make_unique<DataSource>(header.get());
        lookupSource = std::make_unique<DataSource>(departments.get());
        combo = std::make_unique<DataLookupCombo>(headerSource.get(), "DEP_NO", lookupSource.get(), "dep_no");
        combo->link().setCommandRunner([this](const std::function<void()> &command) {
            try {
                command();
                return true;
            } catch (const Error &e) {
                failures << e.message();
            }
            return false;
        });
    }

    QTableView *list() const { return static_cast<QTableView *>(combo->view()); }
    // Replaces the combo's text by `code` as a user would.
    void type(const QString &code)
    {
        combo->lineEdit()->selectAll();
        // The explicit Backspace matters for an empty code: keyClicks then sends nothing, and the
        // old text would otherwise stay selected but in place.
        QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(combo->lineEdit(), code);
    }

    // The order matters at destruction: the combo goes first, then the sources, then the sets they
    // refer to.
    std::unique_ptr<RecordSet> header;
    std::unique_ptr<RecordSet> departments;
    std::unique_ptr<DataSource> headerSource;
    std::unique_ptr<DataSource> lookupSource;
    std::unique_ptr<DataLookupCombo> combo;
    QStringList failures;
    QStringList validated;
};

TEST_F(LookupComboTest, ShowsTheFieldAndOpensTheListOnItsRow)
{
    EXPECT_EQ(combo->currentText(), "D02");
    EXPECT_EQ(combo->currentIndex(), 1);
    header->next();
    EXPECT_EQ(combo->currentText(), "D01");
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(LookupComboTest, ListsTheChosenColumnsInTheirOrderAndWidths)
{
    // DEP_ENAME is not named, so its column 2 must be hidden. The other two swap places on screen
    // while keeping their logical numbers, DEP_NAME 0 and DEP_NO 1.
    combo->setListColumns({{"DEP_NO", 10}, {"DEP_NAME", 20}});
    const QHeaderView *columns = list()->horizontalHeader();
    EXPECT_TRUE(list()->isColumnHidden(2));
    EXPECT_EQ(columns->logicalIndex(0), 1); // DEP_NO first
    EXPECT_EQ(columns->logicalIndex(1), 0);
    const int character = combo->fontMetrics().averageCharWidth();
    // Widths are given in characters: with an average character of 7 pixels, 10 characters make 76
    // pixels and 20 make 146.
    EXPECT_EQ(list()->columnWidth(1), 10 * character + 6);
    EXPECT_EQ(list()->columnWidth(0), 20 * character + 6);
    EXPECT_FALSE(list()->showGrid());
    EXPECT_TRUE(columns->isHidden());
}

TEST_F(LookupComboTest, PickingARowAssignsItsKey)
{
    struct Case {
        int row;
        const char *stored;
        const char *shown;
        QStringList failures;
    };
    const Case cases[] = {
        {0, "D01", "D01", {}},
        {2, "D02", "D02", {"H: no such department"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        SetUp();
        // Emitting the signal stands for a user's pick without having to open the popup. Row 2
        // holds X9, which the validator refuses, so field and text both stay at D02.
        emit combo->activated(c.row);
        EXPECT_EQ(header->state(), RecordSetState::Edit);
        EXPECT_EQ(header->asString("DEP_NO"), c.stored);
        EXPECT_EQ(combo->currentText(), c.shown);
        EXPECT_EQ(failures, c.failures);
    }
}

// Codes missing from the list are put back to D02 without reaching the validator or raising an
// error. X9 is in the list, so it is assigned, refused and reported.
TEST_F(LookupComboTest, ACodeTypedInIsAssignedOnlyWhenTheListHoldsIt)
{
    struct Case {
        const char *typed;
        const char *stored;
        QStringList validated;
        QStringList failures;
    };
    const Case cases[] = {
        {"D01", "D01", {"D01"}, {}}, {"d01", "D02", {}, {}}, // codes match exactly, letter case included
        {"D77", "D02", {}, {}},      {"", "D02", {}, {}},    {"X9", "D02", {"X9"}, {"H: no such department"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        type(c.typed);
        // The edit has begun with the first key, before Return decides whether the code is taken.
        EXPECT_EQ(header->state(), RecordSetState::Edit);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(header->asString("DEP_NO"), c.stored);
        EXPECT_EQ(combo->currentText(), c.stored);
        EXPECT_EQ(validated, c.validated);
        EXPECT_EQ(failures, c.failures);
        EXPECT_EQ(header->state(), RecordSetState::Edit);
        // Finishing the typing assigns to the record being edited but does not post it.
        EXPECT_EQ(header->changeCount(), 0);
    }
}

TEST_F(LookupComboTest, ACodeTypedBeforeTheListWasOpenedIsCheckedAgainstIt)
{
    departments->close();
    combo->setBeforeDropDown([this] {
        if (!departments->isOpen())
            departments->open();
    });
    // The list is empty at this point, so D01 can be accepted only if the hook opens the
    // departments when typing ends, even though no list drops down.
    type("D01");
    emit combo->lineEdit()->editingFinished();
    EXPECT_TRUE(departments->isOpen());
    EXPECT_EQ(header->asString("DEP_NO"), "D01");
    EXPECT_EQ(combo->currentText(), "D01");
    // One entry: the code is assigned once, although opening the list happens in the middle of
    // finishing.
    EXPECT_EQ(validated, QStringList{"D01"});
}

TEST_F(LookupComboTest, ARereadListKeepsWhatIsBeingTyped)
{
    // "D0" matches no row, so a combo that refreshed itself from the field on a re-read would put
    // D02 back over it.
    type("D0");
    departments->close();
    departments->open();
    EXPECT_EQ(combo->currentText(), "D0");
    // The key lands at the text cursor, so reaching D01 also needs the cursor to have stayed at
    // the end.
    QTest::keyClicks(combo->lineEdit(), "1");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(header->asString("DEP_NO"), "D01");
}

// With D77 the post still goes through: the unknown code is dropped, D02 is stored again and no
// error is raised.
TEST_F(LookupComboTest, APostWhileTypingTakesOnlyAHeldCode)
{
    const std::pair<const char *, const char *> cases[] = {{"D01", "D01"}, {"D77", "D02"}};
    for (const auto &[typed, posted] : cases) {
        SCOPED_TRACE(typed);
        SetUp();
        type(typed);
        header->post();
        EXPECT_EQ(header->state(), RecordSetState::Browse);
        EXPECT_EQ(header->asString("DEP_NO"), posted);
        EXPECT_EQ(combo->currentText(), posted);
        EXPECT_TRUE(failures.isEmpty());
    }
}

TEST_F(LookupComboTest, EnterFinishesTheTypingAndClosesNothing)
{
    for (const bool toTheEdit : {true, false}) {
        SCOPED_TRACE(toTheEdit ? "to the edit" : "to the combo");
        SetUp();
        QDialog dialog;
        QPushButton button("OK", &dialog);
        // A Return that the combo leaves unhandled would travel up to the dialog and click this
        // button, accepting the dialog and hiding it.
        button.setDefault(true);
        QObject::connect(&button, &QPushButton::clicked, &dialog, &QDialog::accept);
        combo->setParent(&dialog);
        dialog.show();
        type("D01");
        QTest::keyClick(toTheEdit ? static_cast<QWidget *>(combo->lineEdit()) : combo.get(), Qt::Key_Return);
        EXPECT_EQ(header->asString("DEP_NO"), "D01");
        EXPECT_TRUE(dialog.isVisible());
        // A dialog that has not been finished reports Rejected, so this fails only if something
        // accepted it.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // The dialog deletes its children when it goes out of scope, and combo is also owned by
        // the fixture. Without this the combo would be deleted twice.
        combo->setParent(nullptr);
    }
}

TEST_F(LookupComboTest, TheHookBeforeDroppingDownMayOpenTheListOrKeepItShut)
{
    departments->close();
    EXPECT_EQ(combo->count(), 0);
    combo->setBeforeDropDown([this] {
        if (!departments->isOpen())
            departments->open();
    });
    combo->showPopup();
    EXPECT_EQ(combo->count(), 3);
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(combo->currentText(), "D02"); // the reopened list does not change the field's text
    combo->hidePopup();

    // The hook's error passes through the command runner into failures, and the popup stays
    // closed.
    combo->setBeforeDropDown([] { throw Error("no list today"); });
    combo->showPopup();
    EXPECT_FALSE(list()->isVisible());
    EXPECT_EQ(failures, QStringList{"no list today"});
}

TEST_F(LookupComboTest, ASetThatMayNotChangeIgnoresPicks)
{
    header->setReadOnly(true);
    emit combo->activated(0);
    EXPECT_EQ(header->state(), RecordSetState::Browse);
    EXPECT_EQ(header->asString("DEP_NO"), "D02");
    EXPECT_EQ(combo->currentText(), "D02");
    EXPECT_TRUE(failures.isEmpty());
}

// Assistive tools read the combo by its caption and its code as the value,
// find the list among its children while it is dropped down, and drop it
// down through the press action.
TEST_F(LookupComboTest, AssistiveToolsReadTheCaptionAndTheCodeAndOpenTheList)
{
    combo->setAccessibleName(QStringLiteral("會計部門"));
    combo->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(combo.get()));
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(combo.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::ComboBox);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("會計部門"));
    EXPECT_EQ(read->text(QAccessible::Value), QStringLiteral("D02"));
    // Looks for the list by its object, then checks that the child's index is the same when asked
    // for the other way round.
    const auto listAmongChildren = [read, this] {
        for (int index = 0; index < read->childCount(); ++index)
            if (read->child(index) && read->child(index)->object() == list())
                return read->indexOfChild(read->child(index)) == index;
        return false;
    };
    EXPECT_FALSE(listAmongChildren());
    EXPECT_TRUE(read->state().collapsed);

    QAccessibleActionInterface *actions = read->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    QCoreApplication::processEvents();
    ASSERT_TRUE(list()->window()->isVisible());
    EXPECT_TRUE(listAmongChildren());
    EXPECT_TRUE(read->state().expanded);
    // Closes the popup so that it does not stay open after the test.
    combo->hidePopup();
}

} // namespace
} // namespace redeem::ui
