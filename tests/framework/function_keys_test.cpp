// The function keys run the full click of their buttons from any control
// of the window, permission check included, whatever the buttons' enabled
// state says.

#include "base_window_fixture.h"

#include <functional>

namespace redeem::framework::test {
namespace {

using data::RecordSet;
using data::RecordSetState;

// Presses one function key in the focused edit of a shown window and compares the record set and
// the message boxes with a table row. Each row gives the rights, the number of documents and the
// state of the set before the key, then the state, record count, notices and errors after it. A
// missing right ends the click with one notice and leaves the set as it was, while a failure in
// the set or its handlers ends up in the recorded errors. Several rows press the key while its
// button is disabled.
struct KeyCase {
    const char *name;
    // Seven values in the order insert, remove, edit, post, browse, print, agree; {} grants them
    // all. {1, 0, 1, 1, 1, 1, 1} therefore refuses deleting and nothing else.
    Rights rights;
    // 0 gives an open but empty set, not a closed one. F6 then reports an error, while F7 starts a
    // new record.
    int records;
    // Works on the set itself and not through the buttons, so it needs no right: a row that
    // refuses editing or posting can still begin in an edit.
    std::function<void(RecordSet &)> arrange;
    Qt::Key key;
    const char *button;
    // Checked before the key is pressed, to prove that the row starts in the situation it claims.
    // False together with an effect afterwards, as for F5 during an edit, shows the key working
    // past a disabled button.
    bool buttonEnabledBefore;
    RecordSetState stateAfter;
    // Counts a new record that is not yet posted: F5 on three documents gives 4 in the Insert
    // state, and F6 during an insert gives 3 again.
    int recordsAfter;
    // Compared as a whole list, so an extra or repeated message fails the row; an empty list means
    // silence.
    QStringList notices;
    QStringList errors;
    // The default does nothing, so a row can end after its errors when state, count and messages
    // already say enough.
    std::function<void(const RecordSet &)> check = [](const RecordSet &) {};
};

void PrintTo(const KeyCase &keyCase, std::ostream *out)
{
    *out << keyCase.name;
}

// Leaves the set in an edit with a changed value that is not posted. The change matters: F5 posts
// a changed edit but cancels an unchanged one.
void editNote(RecordSet &set)
{
    set.edit();
    set.setValue("NOTE", "changed");
}

// The fifth value is the browse right, so inserting and browsing are granted. The rows that use it
// show that F5 needs no edit or post right for the post or cancel it performs on the way.
const Rights insertOnly{1, 0, 0, 0, 1, 0, 0};
const QString refused = QStringLiteral("權限不足...!");

class FunctionKeyTest : public BaseWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(FunctionKeyTest, RunsTheFullClickOfItsButton)
{
    const KeyCase &c = GetParam();
    openWindow({powerRow(testWindowName, c.rights)}, c.records);
    // Has to come before the enabled flag is read, because starting an edit or an insert changes
    // which buttons are enabled.
    c.arrange(*set);
    ASSERT_EQ(button(c.button)->isEnabled(), c.buttonEnabledBefore);
    // The key is sent to a control that is neither the button nor the window itself, so it has to
    // find its way to the button. The focus is checked first, so that losing it is not mistaken
    // for a key without effect.
    ASSERT_TRUE(window->editor->hasFocus());

    QTest::keyClick(window->editor, c.key);

    EXPECT_EQ(set->state(), c.stateAfter);
    EXPECT_EQ(set->recordCount(), c.recordsAfter);
    EXPECT_EQ(boxes.notices, c.notices);
    EXPECT_EQ(boxes.errors, c.errors);
    // Holds for each row: deleting with F6 and posting on the way with F5 happen without asking.
    EXPECT_TRUE(boxes.questions.isEmpty());
    c.check(*set);
}

// F6 while inserting acts as a cancel: the count goes from 4 back to 3. F7 on an empty set starts
// a new record even though the insert right is refused, because the edit right is the one that
// counts for this key. During an edit F7 changes nothing and keeps the typed value. F8 while
// browsing is an error from the set, but F9 while browsing is silent. F8 without its right leaves
// the edit open, so the typed text is not lost, whereas F9 discards it without needing the insert,
// delete, edit or post right.
INSTANTIATE_TEST_SUITE_P(
    Keys, FunctionKeyTest,
    ::testing::Values(KeyCase{"F5WithoutTheInsertRight",
                              {0, 1, 1, 1, 1, 1, 1},
                              3,
                              [](RecordSet &) {},
                              Qt::Key_F5,
                              "dbSBtnNew1",
                              true,
                              RecordSetState::Browse,
                              3,
                              {refused},
                              {}},
                      KeyCase{"F5StartsANewRecord",
                              {},
                              3,
                              [](RecordSet &) {},
                              Qt::Key_F5,
                              "dbSBtnNew1",
                              true,
                              RecordSetState::Insert,
                              4,
                              {},
                              {}},
                      KeyCase{"F5PostsAChangedEditFirstAskingOnlyInsert",
                              insertOnly,
                              3,
                              editNote,
                              Qt::Key_F5,
                              "dbSBtnNew1",
                              false,
                              RecordSetState::Insert,
                              4,
                              {},
                              {},
                              [](const RecordSet &s) {
                                  // The posted edit is the one change; the new record is not
                                  // counted until it is posted itself.
                                  EXPECT_EQ(s.changeCount(), 1);
                                  // The insert goes in before the current record, so the new one
                                  // has index 0 and the edited D1 has moved from 0 to 1.
                                  EXPECT_EQ(s.valueAt(1, s.fieldIndex("NOTE")).toString(), "changed");
                              }},
                      KeyCase{"F5CancelsAnUnchangedEditFirst",
                              insertOnly,
                              3,
                              [](RecordSet &s) { s.edit(); },
                              Qt::Key_F5,
                              "dbSBtnNew1",
                              false,
                              RecordSetState::Insert,
                              4,
                              {},
                              {},
                              [](const RecordSet &s) { EXPECT_EQ(s.changeCount(), 0); }},
                      KeyCase{"F5InsertsNothingWhenThePostFails",
                              insertOnly,
                              3,
                              [](RecordSet &s) {
                                  // Throwing here stops the post that F5 makes first. The key then
                                  // goes no further: the set stays in the edit with 3 records, and
                                  // nothing is inserted.
                                  s.handlers().beforePost = [](RecordSet &) {
                                      throw Error("the document is not complete");
                                  };
                                  editNote(s);
                              },
                              Qt::Key_F5,
                              "dbSBtnNew1",
                              false,
                              RecordSetState::Edit,
                              3,
                              {},
                              {"the document is not complete"}},
                      KeyCase{"F6OnAnEmptySet",
                              {},
                              0,
                              [](RecordSet &) {},
                              Qt::Key_F6,
                              "dbSBtnDelete1",
                              false,
                              RecordSetState::Browse,
                              0,
                              {},
                              {"CDS_Test: Cannot perform this operation on an empty dataset"}},
                      KeyCase{"F6DeletesTheCurrentRecordWithoutAQuestion",
                              {},
                              3,
                              [](RecordSet &) {},
                              Qt::Key_F6,
                              "dbSBtnDelete1",
                              true,
                              RecordSetState::Browse,
                              2,
                              {},
                              {},
                              [](const RecordSet &s) { EXPECT_EQ(s.asString("DOC_NO"), "D2"); }},
                      KeyCase{"F6WhileInsertingDropsTheNewRecord",
                              {},
                              3,
                              [](RecordSet &s) { s.insert(); },
                              Qt::Key_F6,
                              "dbSBtnDelete1",
                              false,
                              RecordSetState::Browse,
                              3,
                              {},
                              {}},
                      KeyCase{"F6WithoutTheDeleteRight",
                              {1, 0, 1, 1, 1, 1, 1},
                              3,
                              [](RecordSet &) {},
                              Qt::Key_F6,
                              "dbSBtnDelete1",
                              true,
                              RecordSetState::Browse,
                              3,
                              {refused},
                              {}},
                      KeyCase{"F7OnAnEmptySetStartsANewRecord",
                              {0, 0, 1, 0, 1, 0, 0},
                              0,
                              [](RecordSet &) {},
                              Qt::Key_F7,
                              "dbSBtnEdit",
                              false,
                              RecordSetState::Insert,
                              1,
                              {},
                              {}},
                      KeyCase{"F7WhileEditingDoesNothing",
                              {},
                              3,
                              editNote,
                              Qt::Key_F7,
                              "dbSBtnEdit",
                              false,
                              RecordSetState::Edit,
                              3,
                              {},
                              {},
                              [](const RecordSet &s) { EXPECT_EQ(s.asString("NOTE"), "changed"); }},
                      KeyCase{"F7WithoutTheEditRight",
                              {1, 1, 0, 1, 1, 1, 1},
                              3,
                              [](RecordSet &) {},
                              Qt::Key_F7,
                              "dbSBtnEdit",
                              true,
                              RecordSetState::Browse,
                              3,
                              {refused},
                              {}},
                      KeyCase{"F8WhileBrowsing",
                              {},
                              3,
                              [](RecordSet &) {},
                              Qt::Key_F8,
                              "dbSBtnSave",
                              false,
                              RecordSetState::Browse,
                              3,
                              {},
                              {"CDS_Test: Dataset not in edit or insert mode"}},
                      KeyCase{"F8PostsTheEdit",
                              {},
                              3,
                              editNote,
                              Qt::Key_F8,
                              "dbSBtnSave",
                              true,
                              RecordSetState::Browse,
                              3,
                              {},
                              {},
                              [](const RecordSet &s) { EXPECT_EQ(s.changeCount(), 1); }},
                      KeyCase{"F8WithoutThePostRight",
                              {1, 1, 1, 0, 1, 1, 1},
                              3,
                              editNote,
                              Qt::Key_F8,
                              "dbSBtnSave",
                              true,
                              RecordSetState::Edit,
                              3,
                              {refused},
                              {}},
                      KeyCase{"F9WhileBrowsingDoesNothing",
                              {0, 0, 0, 0, 1, 0, 0},
                              3,
                              [](RecordSet &) {},
                              Qt::Key_F9,
                              "dbSBtnCancel",
                              false,
                              RecordSetState::Browse,
                              3,
                              {},
                              {}},
                      KeyCase{"F9CancelsTheEditWithoutAnyRight",
                              {0, 0, 0, 0, 1, 0, 0},
                              3,
                              editNote,
                              Qt::Key_F9,
                              "dbSBtnCancel",
                              true,
                              RecordSetState::Browse,
                              3,
                              {},
                              {},
                              [](const RecordSet &s) { EXPECT_EQ(s.asString("NOTE"), "note 1"); }},
                      KeyCase{"F1WithoutTheBrowseRight",
                              {1, 1, 1, 1, 0, 1, 1},
                              3,
                              [](RecordSet &) {},
                              Qt::Key_F1,
                              "SpeedButton1",
                              true,
                              RecordSetState::Browse,
                              3,
                              {refused},
                              {}},
                      KeyCase{"F2WithoutThePrintRight",
                              {1, 1, 1, 1, 1, 0, 1},
                              3,
                              [](RecordSet &) {},
                              Qt::Key_F2,
                              "SpeedButton2",
                              true,
                              RecordSetState::Browse,
                              3,
                              {refused},
                              {}},
                      KeyCase{"F2WithThePrintRight",
                              {0, 0, 0, 0, 1, 1, 0},
                              3,
                              [](RecordSet &) {},
                              Qt::Key_F2,
                              "SpeedButton2",
                              true,
                              RecordSetState::Browse,
                              3,
                              {},
                              {}}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return info.param.name; });

} // namespace
} // namespace redeem::framework::test
