// What insert, append, edit, post, cancel, delete and re-read do in each
// state of a record set, and the order of its handlers.

#include "platform/data/record_set.h"
#include "platform/data/record_set_error.h"

#include "support/error_text.h"

#include <gtest/gtest.h>
#include <memory>

namespace redeem::data {
namespace {

// Both the definition given to each set and the table its provider returns use this list, so the
// values in a row must follow its order: ID first, then NAME.
const QList<FieldDef> fields{fieldDef("ID", FieldKind::Text, 10), fieldDef("NAME", FieldKind::Text, 20)};

// "S" holding A, B, C (NAME "nA", "nB", "nC"), or nothing; not yet open.
std::unique_ptr<RecordSet> makeSet(int count)
{
    // The set gets a provider but is not opened here, so callers can still work on a closed set or
    // attach things before the first read.
    auto set = std::make_unique<RecordSet>("S", fields);
    QList<QList<QVariant>> rows;
    for (int i = 0; i < count; ++i) {
        // The sum of a char16_t and an int is an int, from which QChar is built: i = 1 gives "B",
        // and the next line derives "nB" from it.
        const QString id(QChar(u'A' + i));
        rows.append({id, "n" + id});
    }
    // The rows are captured by value, so they outlive this function and each read returns the same
    // original records. A refresh can therefore never pick up an edit from the provider.
    set->setProvider([rows](const ProviderCommand &) { return RecordTable{fields, rows}; });
    return set;
}

using test::errorOf;

// Modified means that a field was assigned after the edit or insert began. The difference decides
// whether leaving the record posts it or drops it.
enum class Start { Browse, EditModified, EditUnmodified, Insert, InsertModified, Empty, Closed };
enum class Op { Insert, Append, Edit, Post, Cancel, Delete, Refresh };

// Sets up "S" in the given state; except when empty or closed the cursor is on B.
std::unique_ptr<RecordSet> setIn(Start start)
{
    // A closed set also gets a provider with three rows. The closed cases still expect a count of
    // 0, because nothing has been read before open.
    auto set = makeSet(start == Start::Empty ? 0 : 3);
    if (start == Start::Closed)
        return set;
    set->open();
    if (start == Start::Empty)
        return set;
    // Opening leaves the cursor on A, so one step reaches B. With a neighbour on both sides, an
    // insert before B, an append after C and a move to C after a delete give different results.
    set->next();
    switch (start) {
    case Start::EditModified:
        // The edit must come first, since an assignment in browse state is refused.
        set->edit();
        set->setValue("NAME", "X");
        break;
    case Start::EditUnmodified:
        set->edit();
        break;
    case Start::Insert:
        // Nothing is assigned here, so the blank record counts as unmodified although the set is
        // in insert state.
        set->insert();
        break;
    case Start::InsertModified:
        set->insert();
        set->setValue("ID", "N");
        break;
    // Only Browse gets here with nothing left to do. Empty and Closed returned earlier, before the
    // cursor was moved.
    default:
        break;
    }
    return set;
}

// Turns an Op into the matching call and lets any exception through to the caller. Each case
// returns the void call directly, so no case falls into the next.
void apply(RecordSet &set, Op op)
{
    switch (op) {
    case Op::Insert:
        return set.insert();
    case Op::Append:
        return set.append();
    case Op::Edit:
        return set.edit();
    case Op::Post:
        return set.post();
    case Op::Cancel:
        return set.cancel();
    case Op::Delete:
        return set.deleteRecord();
    case Op::Refresh:
        return set.refresh();
    }
}

// One row of the state table: the starting state and the operation, then what must hold
// afterwards. Failed operations are described in full too, because a refusal can still follow a
// completed step, such as a post before a refused refresh.
struct OpCase {
    Start start;
    Op op;
    RecordSetState state;
    int count;
    // Counted from 1, and 0 when there is no record, as in an empty or closed set.
    int recordNumber;
    const char *id; // of the current record
    const char *name;
    // Compared with changeCount(). setIn() posts nothing, so the count starts at 0 and shows what
    // the operation itself added.
    int changes;
    // Empty text means that the operation must not raise an error.
    const char *error;
};

class RecordSetOperation : public testing::TestWithParam<OpCase> {};

// The operation runs inside errorOf(), which turns an exception into text, so the state, counts
// and field values are compared after a failure as well. Reading the fields must also work without
// a record: empty and closed sets give empty text.
TEST_P(RecordSetOperation, LeavesTheSetAsTheSuiteDoes)
{
    const OpCase &c = GetParam();
    auto set = setIn(c.start);
    EXPECT_EQ(errorOf([&] { apply(*set, c.op); }), c.error);
    EXPECT_EQ(set->state(), c.state);
    EXPECT_EQ(set->recordCount(), c.count);
    EXPECT_EQ(set->recordNumber(), c.recordNumber);
    EXPECT_EQ(set->asString("ID"), c.id);
    EXPECT_EQ(set->asString("NAME"), c.name);
    EXPECT_EQ(set->changeCount(), c.changes);
}

constexpr auto browse = RecordSetState::Browse;
constexpr auto editing = RecordSetState::Edit;
constexpr auto inserting = RecordSetState::Insert;
constexpr auto closed = RecordSetState::Closed;
// The leading "S" is the name makeSet() gives the set, so renaming the set there changes all four
// messages.
const char *const notEditing = "S: Dataset not in edit or insert mode";
const char *const mustApply = "S: Must apply updates before refreshing data";
const char *const emptySet = "S: Cannot perform this operation on an empty dataset";
const char *const closedSet = "S: Cannot perform this operation on a closed dataset";

using enum Op;
// Insert places the blank record before B, making it 2 of 4, while Append makes it 4 of 4. Neither
// counts as a change until posted. Deleting B moves C up to number 2 and counts at once. Op names
// stand unqualified here, but Start keeps its prefix because both enums have an Insert.
INSTANTIATE_TEST_SUITE_P(Browse, RecordSetOperation,
                         testing::Values(OpCase{Start::Browse, Insert, inserting, 4, 2, "", "", 0, ""},
                                         OpCase{Start::Browse, Append, inserting, 4, 4, "", "", 0, ""},
                                         OpCase{Start::Browse, Edit, editing, 3, 2, "B", "nB", 0, ""},
                                         OpCase{Start::Browse, Post, browse, 3, 2, "B", "nB", 0, notEditing},
                                         OpCase{Start::Browse, Cancel, browse, 3, 2, "B", "nB", 0, ""},
                                         OpCase{Start::Browse, Delete, browse, 2, 2, "C", "nC", 1, ""},
                                         OpCase{Start::Browse, Refresh, browse, 3, 2, "B", "nB", 0, ""}));

// Insert and Append first post the changed B, hence 1 change. Delete also ends at 1, for the
// deletion alone, as the unposted "X" is discarded. Refresh posts before it checks for pending
// changes: the post succeeds, the change then blocks the re-read, and the set stays in browse
// state with "X".
INSTANTIATE_TEST_SUITE_P(EditModified, RecordSetOperation,
                         testing::Values(OpCase{Start::EditModified, Insert, inserting, 4, 2, "", "", 1, ""},
                                         OpCase{Start::EditModified, Append, inserting, 4, 4, "", "", 1, ""},
                                         OpCase{Start::EditModified, Edit, editing, 3, 2, "B", "X", 0, ""},
                                         OpCase{Start::EditModified, Post, browse, 3, 2, "B", "X", 1, ""},
                                         OpCase{Start::EditModified, Cancel, browse, 3, 2, "B", "nB", 0, ""},
                                         OpCase{Start::EditModified, Delete, browse, 2, 2, "C", "nC", 1, ""},
                                         OpCase{Start::EditModified, Refresh, browse, 3, 2, "B", "X", 1,
                                                mustApply}));

// Insert, Append and Refresh drop an edit in which nothing was assigned, so the count stays 0. An
// explicit Post is different: it counts 1 change even though no value differs.
INSTANTIATE_TEST_SUITE_P(
    EditUnmodified, RecordSetOperation,
    testing::Values(OpCase{Start::EditUnmodified, Insert, inserting, 4, 2, "", "", 0, ""},
                    OpCase{Start::EditUnmodified, Append, inserting, 4, 4, "", "", 0, ""},
                    OpCase{Start::EditUnmodified, Edit, editing, 3, 2, "B", "nB", 0, ""},
                    OpCase{Start::EditUnmodified, Post, browse, 3, 2, "B", "nB", 1, ""},
                    OpCase{Start::EditUnmodified, Cancel, browse, 3, 2, "B", "nB", 0, ""},
                    OpCase{Start::EditUnmodified, Delete, browse, 2, 2, "C", "nC", 1, ""},
                    OpCase{Start::EditUnmodified, Refresh, browse, 3, 2, "B", "nB", 0, ""}));

// The set starts with a blank record at 2 of 4. Another Insert or Append drops it first, going
// from 4 to 3 and back to 4. Post keeps it even though it is blank and counts 1 change. Delete
// acts like Cancel here: B is current again and no change is counted.
INSTANTIATE_TEST_SUITE_P(Insert, RecordSetOperation,
                         testing::Values(OpCase{Start::Insert, Insert, inserting, 4, 2, "", "", 0, ""},
                                         OpCase{Start::Insert, Append, inserting, 4, 4, "", "", 0, ""},
                                         OpCase{Start::Insert, Edit, inserting, 4, 2, "", "", 0, ""},
                                         OpCase{Start::Insert, Post, browse, 4, 2, "", "", 1, ""},
                                         OpCase{Start::Insert, Cancel, browse, 3, 2, "B", "nB", 0, ""},
                                         OpCase{Start::Insert, Delete, browse, 3, 2, "B", "nB", 0, ""},
                                         OpCase{Start::Insert, Refresh, browse, 3, 2, "B", "nB", 0, ""}));

// The record "N" has been assigned, so Insert and Append post it first and then add another,
// giving 5 records and 1 change. Refresh posts "N" too and is then refused because of that change.
// Cancel and Delete discard it, back to 3 records.
INSTANTIATE_TEST_SUITE_P(
    InsertModified, RecordSetOperation,
    testing::Values(OpCase{Start::InsertModified, Insert, inserting, 5, 2, "", "", 1, ""},
                    OpCase{Start::InsertModified, Append, inserting, 5, 5, "", "", 1, ""},
                    OpCase{Start::InsertModified, Edit, inserting, 4, 2, "N", "", 0, ""},
                    OpCase{Start::InsertModified, Post, browse, 4, 2, "N", "", 1, ""},
                    OpCase{Start::InsertModified, Cancel, browse, 3, 2, "B", "nB", 0, ""},
                    OpCase{Start::InsertModified, Delete, browse, 3, 2, "B", "nB", 0, ""},
                    OpCase{Start::InsertModified, Refresh, browse, 4, 2, "N", "", 1, mustApply}));

// With no record to edit, Edit starts a new one and ends exactly as Insert and Append do, at 1 of
// 1. Delete is an error, whereas Cancel and Refresh pass quietly.
INSTANTIATE_TEST_SUITE_P(Empty, RecordSetOperation,
                         testing::Values(OpCase{Start::Empty, Insert, inserting, 1, 1, "", "", 0, ""},
                                         OpCase{Start::Empty, Append, inserting, 1, 1, "", "", 0, ""},
                                         OpCase{Start::Empty, Edit, inserting, 1, 1, "", "", 0, ""},
                                         OpCase{Start::Empty, Post, browse, 0, 0, "", "", 0, notEditing},
                                         OpCase{Start::Empty, Cancel, browse, 0, 0, "", "", 0, ""},
                                         OpCase{Start::Empty, Delete, browse, 0, 0, "", "", 0, emptySet},
                                         OpCase{Start::Empty, Refresh, browse, 0, 0, "", "", 0, ""}));

// Cancel is the one operation a closed set accepts. Post complains about the missing edit rather
// than the closed set, so its message differs from the others.
INSTANTIATE_TEST_SUITE_P(Closed, RecordSetOperation,
                         testing::Values(OpCase{Start::Closed, Insert, closed, 0, 0, "", "", 0, closedSet},
                                         OpCase{Start::Closed, Append, closed, 0, 0, "", "", 0, closedSet},
                                         OpCase{Start::Closed, Edit, closed, 0, 0, "", "", 0, closedSet},
                                         OpCase{Start::Closed, Post, closed, 0, 0, "", "", 0, notEditing},
                                         OpCase{Start::Closed, Cancel, closed, 0, 0, "", "", 0, ""},
                                         OpCase{Start::Closed, Delete, closed, 0, 0, "", "", 0, closedSet},
                                         OpCase{Start::Closed, Refresh, closed, 0, 0, "", "", 0, closedSet}));

// Records each handler with the state and record number it saw.
void logHandlers(RecordSet &set, QStringList &log)
{
    // Builds a handler for one event name. The handler keeps a reference to the caller's list, so
    // that list must exist for as long as the set may run its handlers.
    const auto entry = [&log](const char *name) {
        return [&log, name](RecordSet &s) {
            // Indexed by the numeric value of the state, so the order must match RecordSetState:
            // Closed 0, Browse 1, Edit 2, Insert 3. A new record at position 2 is logged as
            // "OnNewRecord:Insert:2".
            static const char *states[] = {"Closed", "Browse", "Edit", "Insert"};
            log << QStringLiteral("%1:%2:%3").arg(name, states[int(s.state())]).arg(s.recordNumber());
        };
    };
    set.handlers().onNewRecord = entry("OnNewRecord");
    set.handlers().beforePost = entry("BeforePost");
    set.handlers().afterPost = entry("AfterPost");
    set.handlers().beforeDelete = entry("BeforeDelete");
    set.handlers().afterOpen = entry("AfterOpen");
    set.handlers().afterScroll = entry("AfterScroll");
}

TEST(RecordSetHandlers, RunInTheSuitesOrder)
{
    struct Case {
        const char *name;
        Start start;
        std::function<void(RecordSet &)> act;
        // The complete log in order, so an additional handler call fails the case just as a
        // missing one does.
        QStringList expected;
    };
    // BeforePost still sees the edit state and AfterPost already sees browse. Cancelling an insert
    // scrolls although the number stays 2, because the current record changes from the new one to
    // B; cancelling an edit stays on B and runs nothing. Deleting a record that is being inserted
    // skips BeforeDelete, and a re-read runs none of the logged handlers.
    const Case cases[] = {
        {"insert",
         Start::Browse,
         [](RecordSet &s) { s.insert(); },
         {"OnNewRecord:Insert:2", "AfterScroll:Insert:2"}},
        {"append",
         Start::Browse,
         [](RecordSet &s) { s.append(); },
         {"OnNewRecord:Insert:4", "AfterScroll:Insert:4"}},
        {"insert finishing a changed edit",
         Start::EditModified,
         [](RecordSet &s) { s.insert(); },
         {"BeforePost:Edit:2", "AfterPost:Browse:2", "OnNewRecord:Insert:2", "AfterScroll:Insert:2"}},
        {"insert dropping an unchanged edit",
         Start::EditUnmodified,
         [](RecordSet &s) { s.insert(); },
         {"OnNewRecord:Insert:2", "AfterScroll:Insert:2"}},
        {"post of an insert",
         Start::Insert,
         [](RecordSet &s) { s.post(); },
         {"BeforePost:Insert:2", "AfterPost:Browse:2"}},
        {"cancel of an insert", Start::Insert, [](RecordSet &s) { s.cancel(); }, {"AfterScroll:Browse:2"}},
        {"cancel of an edit", Start::EditModified, [](RecordSet &s) { s.cancel(); }, {}},
        {"delete",
         Start::Browse,
         [](RecordSet &s) { s.deleteRecord(); },
         {"BeforeDelete:Browse:2", "AfterScroll:Browse:2"}},
        {"delete while inserting",
         Start::Insert,
         [](RecordSet &s) { s.deleteRecord(); },
         {"AfterScroll:Browse:2"}},
        {"open",
         Start::Closed,
         [](RecordSet &s) { s.open(); },
         {"AfterOpen:Browse:1", "AfterScroll:Browse:1"}},
        {"open of an empty set",
         Start::Closed,
         [](RecordSet &s) {
             // The provider is replaced before the set is opened, so the read returns no rows.
             // AfterOpen then reports record 0, and AfterScroll does not run as there is no record
             // to arrive at.
             s.close();
             s.setProvider([](const ProviderCommand &) { return RecordTable{fields, {}}; });
             s.open();
         },
         {"AfterOpen:Browse:0"}},
        {"re-read", Start::Browse, [](RecordSet &s) { s.refresh(); }, {}},
        {"next", Start::Browse, [](RecordSet &s) { s.next(); }, {"AfterScroll:Browse:3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto set = setIn(c.start);
        QStringList log;
        // Attached only after setIn() has opened and positioned the set; otherwise the log would
        // begin with the handlers of the setup.
        logHandlers(*set, log);
        c.act(*set);
        EXPECT_EQ(log, c.expected);
    }
}

TEST(RecordSetHandlers, AnAbortBeforePostLeavesTheRecordBeingEdited)
{
    struct Case {
        const char *name;
        Start start;
        std::function<void()> raise;
    };
    // Both exception types are tried in both editing states, since an abort and an error must
    // leave the record equally untouched.
    const Case cases[] = {
        {"silent abort while editing", Start::EditModified, [] { throw SilentAbort(); }},
        {"error while editing", Start::EditModified, [] { throw Error("refused"); }},
        {"silent abort while inserting", Start::InsertModified, [] { throw SilentAbort(); }},
        {"error while inserting", Start::InsertModified, [] { throw Error("refused"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto set = setIn(c.start);
        const RecordSetState state = set->state();
        const QString id = set->asString("ID");
        const QString name = set->asString("NAME");
        bool afterPost = false;
        set->handlers().beforePost = [&c](RecordSet &) { c.raise(); };
        set->handlers().afterPost = [&afterPost](RecordSet &) { afterPost = true; };

        // The cases throw two different types, so any exception is accepted here. The checks below
        // matter more: the typed values, the state and the modified mark survive, and nothing is
        // counted as changed.
        EXPECT_ANY_THROW(set->post());
        EXPECT_EQ(set->state(), state);
        EXPECT_EQ(set->asString("ID"), id);
        EXPECT_EQ(set->asString("NAME"), name);
        EXPECT_TRUE(set->isModified());
        EXPECT_EQ(set->changeCount(), 0);
        EXPECT_FALSE(afterPost);

        // A new record is not started when finishing the edit fails.
        const int count = set->recordCount();
        // Insert has to post the modified record first, which runs the refusing handler again. The
        // count therefore stays at 3 while editing or 4 while inserting.
        EXPECT_ANY_THROW(set->insert());
        EXPECT_EQ(set->state(), state);
        EXPECT_EQ(set->recordCount(), count);
    }
}

// The exception must leave deleteRecord() before anything is removed or any edit is given up.
// Starting from a modified edit shows the latter: the set is still in edit state afterwards.
TEST(RecordSetHandlers, AnAbortBeforeDeleteKeepsTheRecord)
{
    for (Start start : {Start::Browse, Start::EditModified}) {
        auto set = setIn(start);
        const RecordSetState state = set->state();
        int scrolls = 0;
        set->handlers().beforeDelete = [](RecordSet &) { throw SilentAbort(); };
        set->handlers().afterScroll = [&scrolls](RecordSet &) { ++scrolls; };
        EXPECT_THROW(set->deleteRecord(), SilentAbort);
        EXPECT_EQ(set->state(), state);
        EXPECT_EQ(set->recordCount(), 3);
        EXPECT_EQ(set->asString("ID"), "B");
        EXPECT_EQ(set->changeCount(), 0);
        EXPECT_EQ(scrolls, 0);
    }
}

TEST(RecordSetHandlers, AFailingNewRecordHandlerUndoesTheInsert)
{
    for (Op op : {Op::Insert, Op::Append}) {
        auto set = setIn(Start::Browse);
        int scrolls = 0;
        // The handler assigns a value before it fails, so a partly filled record exists at that
        // moment. It has to be removed and B made current again, without AfterScroll, even for
        // Append, which had placed the record at the end.
        set->handlers().onNewRecord = [](RecordSet &s) {
            s.setValue("ID", "half");
            throw Error("no defaults");
        };
        set->handlers().afterScroll = [&scrolls](RecordSet &) { ++scrolls; };
        EXPECT_THROW(apply(*set, op), Error);
        EXPECT_EQ(set->state(), RecordSetState::Browse);
        EXPECT_EQ(set->recordCount(), 3);
        EXPECT_EQ(set->asString("ID"), "B");
        EXPECT_EQ(scrolls, 0);
    }
}

TEST(RecordSetNewRecord, DefaultsOfTheHandlerAreNotAChange)
{
    auto set = setIn(Start::Browse);
    // Assignments made inside this handler fill the new record without marking it modified. If
    // they did mark it, each abandoned insert would be posted with its defaults.
    set->handlers().onNewRecord = [](RecordSet &s) { s.setValue("NAME", "default"); };
    set->insert();
    EXPECT_EQ(set->asString("NAME"), "default");
    EXPECT_FALSE(set->isModified());

    set->insert(); // the untouched record is dropped, not posted
    EXPECT_EQ(set->recordCount(), 4);
    EXPECT_EQ(set->changeCount(), 0);

    // The same kind of assignment outside the handler does mark the record. The next insert
    // therefore posts "N", giving 4 records, and adds a fifth; only the posted one is counted as a
    // change.
    set->setValue("ID", "N");
    EXPECT_TRUE(set->isModified());
    set->insert(); // the changed record is posted first
    EXPECT_EQ(set->recordCount(), 5);
    EXPECT_EQ(set->changeCount(), 1);
}

TEST(RecordSetValidation, SeesTheNewValueAndMayRefuseIt)
{
    struct Case {
        const char *name;
        std::function<void()> verdict;
        bool accepted;
    };
    const Case cases[] = {
        {"accepted", [] {}, true},
        {"error", [] { throw Error("bad name"); }, false},
        {"silent abort", [] { throw SilentAbort(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto set = setIn(Start::EditUnmodified);
        QString seen;
        // The field is found although its name is written in lower case. The validator reads the
        // new value through the set itself, so the value is in place before the verdict and must
        // be put back to "nB" when the validator throws.
        set->setValidator("name", [&](RecordSet &s) {
            seen = s.asString("NAME");
            c.verdict();
        });
        if (c.accepted)
            set->setValue("NAME", "new");
        else
            EXPECT_ANY_THROW(set->setValue("NAME", "new"));
        EXPECT_EQ(seen, "new");
        EXPECT_EQ(set->asString("NAME"), c.accepted ? "new" : "nB");
        // A refused value must not mark the record modified, or leaving it would post an edit that
        // holds no change.
        EXPECT_EQ(set->isModified(), c.accepted);
    }
}

TEST(RecordSetValidation, RunsOnEveryAssignmentOfTheSameValueToo)
{
    auto set = setIn(Start::Insert);
    int runs = 0;
    // Assigning "X" twice runs the validator twice, as no comparison with the held value skips it.
    // The assignment to NAME does not run it, which leaves the total at 2.
    set->setValidator("ID", [&runs](RecordSet &) { ++runs; });
    set->setValue("ID", "X");
    set->setValue("ID", "X");
    set->setValue("NAME", "other");
    EXPECT_EQ(runs, 2);
    EXPECT_THROW(set->setValidator("NOPE", [](RecordSet &) {}), RecordSetError);
}

TEST(RecordSetRequiredFields, AreCheckedAfterTheBeforePostHandler)
{
    // A copy is changed so that the shared list stays as it is. The provider still returns the
    // plain definitions, so the required marks come from those given to the set.
    QList<FieldDef> required = fields;
    required[0].required = true;
    required[1].required = true;
    required[1].label = "名稱";
    RecordSet set("S", required);
    set.setProvider([](const ProviderCommand &) { return RecordTable{fields, {}}; });
    set.open();
    QStringList log;
    logHandlers(set, log);
    set.insert();
    set.setValue("ID", "A");
    // Removes the entries logged by the insert, leaving only what the post adds.
    log.clear();

    EXPECT_EQ(errorOf([&] { set.post(); }), "S: Field '名稱' must have a value");
    // BeforePost has run although the post failed, so a handler can still fill in a required
    // field. AfterPost is absent, and the set remains in insert state for another try.
    EXPECT_EQ(log, QStringList{"BeforePost:Insert:1"});
    EXPECT_EQ(set.state(), RecordSetState::Insert);

    // Empty text satisfies a required field, whereas null does not. The next post therefore
    // complains about ID only, and the last one succeeds with NAME still empty.
    set.setValue("NAME", "");
    set.setValue("ID", QVariant());
    EXPECT_EQ(errorOf([&] { set.post(); }), "S: Field 'ID' must have a value");
    set.setValue("ID", "A");
    set.post();
    EXPECT_EQ(set.state(), RecordSetState::Browse);
}

TEST(RecordSetReadOnly, RefusesChangesButMoves)
{
    auto set = setIn(Start::Browse);
    set->setReadOnly(true);
    EXPECT_FALSE(set->canModify());
    // One set serves all four operations, because each refusal must leave it in browse state on B.
    // The move below relies on this to arrive at C.
    for (Op op : {Op::Insert, Op::Append, Op::Edit, Op::Delete}) {
        SCOPED_TRACE(int(op));
        EXPECT_EQ(errorOf([&] { apply(*set, op); }), "S: Cannot modify a read-only dataset");
        EXPECT_EQ(set->state(), RecordSetState::Browse);
        EXPECT_EQ(set->recordCount(), 3);
    }
    set->next();
    EXPECT_EQ(set->asString("ID"), "C");
}

TEST(RecordSetAssignment, NeedsEditOrInsertStateAndAKnownField)
{
    auto set = setIn(Start::Browse);
    EXPECT_EQ(errorOf([&] { set->setValue("NAME", "x"); }), notEditing);
    EXPECT_EQ(set->asString("NAME"), "nB");
    set->edit();
    // The set is in edit state here, so the field name alone is at fault. The failed assignment
    // must not mark the record modified.
    EXPECT_EQ(errorOf([&] { set->setValue("NOPE", "x"); }), "S: Field 'NOPE' not found");
    EXPECT_FALSE(set->isModified());
}

TEST(RecordSetUpdaters, AssignTypedTextBeforeTheEditEnds)
{
    struct Case {
        const char *name;
        std::function<void(RecordSet &)> act;
        const char *storedName; // of record B afterwards; null once deleted
        int changes;
        // Whether the updater has to run. Cancel and delete discard the edit, so typed text is not
        // collected for them.
        bool asked;
    };
    const Case cases[] = {
        {"post", [](RecordSet &s) { s.post(); }, "typed", 1, true},
        {"next", [](RecordSet &s) { s.next(); }, "typed", 1, true},
        {"insert", [](RecordSet &s) { s.insert(); }, "typed", 1, true},
        {"cancel", [](RecordSet &s) { s.cancel(); }, "nB", 0, false},
        {"delete", [](RecordSet &s) { s.deleteRecord(); }, nullptr, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto set = setIn(Start::EditUnmodified);
        QObject control;
        bool asked = false;
        // Stands in for a control whose text has not reached the set yet. The edit starts
        // unmodified, so "next" would drop it unless the updater ran before that decision; its
        // assignment is what makes the move post B.
        set->addRecordUpdater(&control, [&] {
            asked = true;
            set->setValue("NAME", "typed");
        });
        c.act(*set);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(set->changeCount(), c.changes);
        // Returns to B after "next" or "insert" has left it, and must find nothing after "delete".
        // The change count is compared earlier because moving off a newly inserted record could
        // call the updater again.
        ASSERT_EQ(set->locate("ID", "B"), c.storedName != nullptr);
        if (c.storedName) {
            EXPECT_EQ(set->asString("NAME"), c.storedName);
        }
    }
}

TEST(RecordSetUpdaters, AFailingUpdaterStopsThePostAndCanBeRemoved)
{
    auto set = setIn(Start::EditUnmodified);
    QObject control;
    set->addRecordUpdater(&control, [] { throw Error("typed text refused"); });
    // The updater's exception passes through both post and next, and each must leave the set in
    // edit state on record 2 with nothing counted.
    EXPECT_THROW(set->post(), Error);
    EXPECT_THROW(set->next(), Error);
    EXPECT_EQ(set->state(), RecordSetState::Edit);
    EXPECT_EQ(set->recordNumber(), 2);
    EXPECT_EQ(set->changeCount(), 0);

    // The object passed at registration is the key for removal. With the updater gone, the same
    // edit can be posted.
    set->removeRecordUpdaters(&control);
    set->post();
    EXPECT_EQ(set->state(), RecordSetState::Browse);
}

} // namespace
} // namespace redeem::data
