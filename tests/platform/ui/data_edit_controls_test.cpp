// Line edits and memos bound to a field: showing it, starting an edit when
// the user types, assigning on leaving or on a post, and refusals.

#include "platform/data/record_set_error.h"
#include "platform/ui/data_line_edit.h"
#include "platform/ui/data_memo.h"

#include <QApplication>
#include <QFocusEvent>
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

// Runs one set of checks against both a line edit and a memo by hiding their differences behind a
// small table of functions that make, read, select in and leave a control. The fixture builds a
// fresh record set, data source and control for each test, and turns errors raised by the
// control's commands into logged messages. Tests type through simulated keys, then compare the
// control's text with the field value and the set's state, which differ while typed text is still
// pending. The amount test stands apart from the fixture because it concerns a number shown in a
// line edit.
FieldDef field(const QString &name, FieldKind kind)
{
    return data::fieldDef(name, kind);
}

const QList<FieldDef> fields{field("ID", FieldKind::Text), field("NOTE", FieldKind::Text)};

// An open set "S" of records A, B, C with NOTE "nA", "nB", "nC"; NOTE "bad" is refused.
std::unique_ptr<RecordSet> noteSet()
{
    auto set = std::make_unique<RecordSet>("S", fields);
    const QList<QList<QVariant>> rows{{"A", "nA"}, {"B", "nB"}, {"C", "nC"}};
    // The rows are captured by copy because the provider stays with the set after this function's
    // locals are gone.
    set->setProvider([rows](const ProviderCommand &) { return RecordTable{fields, rows}; });
    set->setValidator("NOTE", [](RecordSet &s) {
        if (s.asString("NOTE") == "bad")
            throw data::RecordSetError(s.name(), "no bad notes");
    });
    set->open();
    return set;
}

// What a test does with either kind of control.
struct ControlKind {
    const char *name;
    // Returns the new control and hands out its link through the second argument, since the two
    // control classes have no common type here that offers one.
    std::function<QWidget *(DataSource *, FieldLink **)> make;
    std::function<QString(QWidget *)> shown;
    std::function<void(QWidget *)> selectAll;
    std::function<void(QWidget *)> leave;
};

void PrintTo(const ControlKind &kind, std::ostream *out)
{
    *out << kind.name;
}

// The functions cast the widget without a check, so they must be given only a widget that this
// entry's own make returned.
const ControlKind lineEdit{
    "LineEdit",
    [](DataSource *source, FieldLink **link) {
        // The field is named in lower case while the set calls it NOTE, so binding also has to
        // ignore letter case.
        auto *edit = new DataLineEdit(source, "note");
        *link = &edit->link();
        return static_cast<QWidget *>(edit);
    },
    [](QWidget *w) { return static_cast<QLineEdit *>(w)->text(); },
    [](QWidget *w) { static_cast<QLineEdit *>(w)->selectAll(); },
    [](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); },
};

const ControlKind memo{
    "Memo",
    [](DataSource *source, FieldLink **link) {
        auto *memo = new DataMemo(source, "note");
        *link = &memo->link();
        return static_cast<QWidget *>(memo);
    },
    [](QWidget *w) { return static_cast<QPlainTextEdit *>(w)->toPlainText(); },
    [](QWidget *w) { static_cast<QPlainTextEdit *>(w)->selectAll(); },
    [](QWidget *w) {
        // Return adds a line in a plain text edit, so leaving is simulated by a focus event. It is
        // sent directly, which needs no visible window and is finished before leave() returns.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    },
};

class BoundControl : public testing::TestWithParam<ControlKind> {
  protected:
    void SetUp() override
    {
        set = noteSet();
        source = std::make_unique<DataSource>(set.get());
        control.reset(GetParam().make(source.get(), &link));
        // The result tells the control whether its command went through. A post called straight
        // from a test does not pass here, so its error reaches the test.
        link->setCommandRunner([this](const std::function<void()> &command) {
            try {
                command();
                return true;
            } catch (const Error &e) {
                failures << e.message();
            }
            return false;
        });
    }

    QString shown() const { return GetParam().shown(control.get()); }
    void type(const QString &text)
    {
        // Selecting everything first makes the first key replace the old text instead of adding to
        // it.
        GetParam().selectAll(control.get());
        QTest::keyClicks(control.get(), text);
    }
    void leave() { GetParam().leave(control.get()); }

    // Members are destroyed in reverse order, so the control goes before the source it reads and
    // the source before its set.
    std::unique_ptr<RecordSet> set;
    std::unique_ptr<DataSource> source;
    std::unique_ptr<QWidget> control;
    FieldLink *link = nullptr;
    QStringList failures;
};

TEST_P(BoundControl, ShowsTheFieldOfTheCurrentRecord)
{
    EXPECT_EQ(shown(), "nA");
    set->next();
    EXPECT_EQ(shown(), "nB");
    set->edit();
    set->setValue("NOTE", "assigned");
    EXPECT_EQ(shown(), "assigned");
    set->close();
    EXPECT_EQ(shown(), "");
}

TEST_P(BoundControl, TypingStartsAnEditAndLeavingAssigns)
{
    set->next();
    type("typed");
    EXPECT_EQ(set->state(), RecordSetState::Edit);
    // The typed text is still held by the control: the first key started the edit, but the field
    // keeps "nB" until leaving.
    EXPECT_EQ(set->asString("NOTE"), "nB");
    leave();
    EXPECT_EQ(set->asString("NOTE"), "typed");
    EXPECT_TRUE(set->isModified());
    EXPECT_TRUE(failures.isEmpty());
}

TEST_P(BoundControl, ARefusedTextGivesWayToTheFieldAgain)
{
    type("bad");
    leave();
    EXPECT_EQ(failures, QStringList{"S: no bad notes"});
    EXPECT_EQ(set->asString("NOTE"), "nA");
    EXPECT_EQ(shown(), "nA");
    // The refusal undoes the text but not the edit that typing had started.
    EXPECT_EQ(set->state(), RecordSetState::Edit);
}

TEST_P(BoundControl, APostTakesTheTypedTextWithoutLeaving)
{
    type("typed");
    set->post();
    EXPECT_EQ(set->asString("NOTE"), "typed");
    EXPECT_EQ(set->changeCount(), 1);

    // Refused while posting: the post stops and the text stays for correcting.
    type("bad");
    // Unlike a refusal on leaving, this error goes to the caller of post, and the control keeps
    // "bad" rather than returning to the field.
    EXPECT_THROW(set->post(), data::RecordSetError);
    EXPECT_EQ(set->state(), RecordSetState::Edit);
    EXPECT_EQ(shown(), "bad");
}

TEST_P(BoundControl, ACancelDropsTheTypedText)
{
    type("typed");
    set->cancel();
    EXPECT_EQ(shown(), "nA");
    EXPECT_EQ(set->asString("NOTE"), "nA");
}

TEST_P(BoundControl, ASetThatMayNotChangeIgnoresTyping)
{
    set->setReadOnly(true);
    type("typed");
    EXPECT_EQ(shown(), "nA");
    EXPECT_EQ(set->state(), RecordSetState::Browse);
    // Read-only typing is dropped quietly, without an error for the user.
    EXPECT_TRUE(failures.isEmpty());
}

TEST_P(BoundControl, FollowsTheSourceToAnotherSet)
{
    // This set dies at the end of the test body, before the fixture's source and control, so the
    // source loses its bound set while still alive.
    auto other = noteSet();
    other->last();
    source->setRecordSet(other.get());
    EXPECT_EQ(shown(), "nC");
    type("typed");
    other->post();
    EXPECT_EQ(other->asString("NOTE"), "typed");
    EXPECT_EQ(set->state(), RecordSetState::Browse);
}

TEST(DataLineEdit, ShowsAnAmountInPlainDecimals)
{
    const QList<FieldDef> amounts{field("AMOUNT", FieldKind::Float)};
    RecordSet set("S", amounts);
    set.setProvider([amounts](const ProviderCommand &) { return RecordTable{amounts, {{0.00001}}}; });
    set.open();
    DataSource source(&set);
    DataLineEdit edit(&source, "AMOUNT");
    EXPECT_EQ(edit.text(), "0.00001");
    set.edit();
    // This lies beyond the range of a 64-bit integer, so the text cannot come from a cast to one.
    set.setValue("AMOUNT", -1e20);
    EXPECT_EQ(edit.text(), "-100000000000000000000");

    edit.selectAll();
    QTest::keyClicks(&edit, "0.1");
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(set.asFloat("AMOUNT"), 0.1);
    EXPECT_EQ(edit.text(), "0.1");
}

INSTANTIATE_TEST_SUITE_P(Kinds, BoundControl, testing::Values(lineEdit, memo),
                         [](const testing::TestParamInfo<ControlKind> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace redeem::ui
