// Cursor, begin and end flags, bookmarks and locate of a record set.

#include "platform/data/record_set.h"
#include "platform/data/record_set_error.h"

#include <gtest/gtest.h>
#include <memory>

namespace redeem::data {
namespace {

// A set "S" of `count` records with ID "A", "B", "C", ... and AMOUNT 0, 1, 2, ...
std::unique_ptr<RecordSet> openSet(int count, int *scrolls = nullptr)
{
    // The provider captures the fields and rows by value, because it is called again by refresh()
    // after this function has returned.
    const QList<FieldDef> fields{fieldDef("ID", FieldKind::Text, 10), fieldDef("AMOUNT", FieldKind::Float)};
    auto set = std::make_unique<RecordSet>("S", fields);
    QList<QList<QVariant>> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QString(QChar(u'A' + i)), double(i)});
    set->setProvider([fields, rows](const ProviderCommand &) { return RecordTable{fields, rows}; });
    // Attached before the open, so the scroll of the open itself is counted. The counter is held
    // by pointer and has to outlive later moves of the set.
    if (scrolls)
        set->handlers().afterScroll = [scrolls](RecordSet &) { ++*scrolls; };
    set->open();
    return set;
}

enum class Move { First, Last, Next, Prior };

// One sequence of moves on a freshly opened set, with what must hold after the last of them.
// Record numbers start at 1, and 0 stands for no current record.
struct MoveCase {
    const char *name;
    int records;
    QList<Move> moves;
    int recordNumber;
    bool bof;
    bool eof;
    int scrolls; // after-scroll runs, the one of the open included
};

class RecordSetMoves : public testing::TestWithParam<MoveCase> {};

TEST_P(RecordSetMoves, FlagsAndCursorFollowTheMoves)
{
    const MoveCase &c = GetParam();
    int scrolls = 0;
    auto set = openSet(c.records, &scrolls);
    // The moves run in order with no checks in between; the scroll total is what reveals a move
    // that wrongly did something or nothing.
    for (Move move : c.moves) {
        switch (move) {
        case Move::First:
            set->first();
            break;
        case Move::Last:
            set->last();
            break;
        case Move::Next:
            set->next();
            break;
        case Move::Prior:
            set->prior();
            break;
        }
    }
    EXPECT_EQ(set->recordNumber(), c.recordNumber);
    EXPECT_EQ(set->isBof(), c.bof);
    EXPECT_EQ(set->isEof(), c.eof);
    EXPECT_EQ(scrolls, c.scrolls);
}

using enum Move;
// A flag is set by trying to go beyond an end, not by arriving there. With three records, two Next
// reach record 3 with the end flag clear, a third sets it and runs the handler, and a fourth does
// nothing: 1 for the open plus 3 gives 4 scrolls. On an empty set First and Last still run the
// handler, while the open, Next and Prior do not. The names become part of the test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordSetMoves,
    testing::Values(
        MoveCase{"EmptyOpen", 0, {}, 0, true, true, 0}, MoveCase{"EmptyFirst", 0, {First}, 0, true, true, 1},
        MoveCase{"EmptyLast", 0, {Last}, 0, true, true, 1},
        MoveCase{"EmptyNextAndPriorDoNothing", 0, {Next, Prior}, 0, true, true, 0},
        MoveCase{"OneOpen", 1, {}, 1, true, false, 1}, MoveCase{"OneFirst", 1, {First}, 1, true, false, 2},
        MoveCase{"OneLast", 1, {Last}, 1, false, true, 2},
        MoveCase{"OneNextFindsTheEnd", 1, {Next}, 1, false, true, 2},
        MoveCase{"OneNextThenPriorFindsTheStart", 1, {Next, Prior}, 1, true, false, 3},
        MoveCase{"OnePriorAtStartDoesNothing", 1, {Prior}, 1, true, false, 1},
        MoveCase{"ThreeOpen", 3, {}, 1, true, false, 1}, MoveCase{"ThreeNext", 3, {Next}, 2, false, false, 2},
        MoveCase{"ThreeNextTwiceReachesLastWithoutEnd", 3, {Next, Next}, 3, false, false, 3},
        MoveCase{"ThreeNextPastLastSetsEnd", 3, {Next, Next, Next}, 3, false, true, 4},
        MoveCase{"ThreeNextAtEndDoesNothing", 3, {Next, Next, Next, Next}, 3, false, true, 4},
        MoveCase{"ThreeLast", 3, {Last}, 3, false, true, 2},
        MoveCase{"ThreeLastPrior", 3, {Last, Prior}, 2, false, false, 3},
        MoveCase{"ThreePriorToFirstKeepsStartClear", 3, {Next, Prior}, 1, false, false, 3},
        MoveCase{"ThreePriorAgainSetsStart", 3, {Next, Prior, Prior}, 1, true, false, 4},
        MoveCase{"ThreeLastFirst", 3, {Last, First}, 1, true, false, 3}),
    [](const testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

// Re-placing the cursor after these operations clears both flags, even on
// the first record where the begin flag was set.
TEST(RecordSetReplacing, ClearsBothFlagsOnTheFirstRecord)
{
    struct Case {
        const char *name;
        std::function<void(RecordSet &)> operation;
        int recordNumber;
    };
    // The record number stays 1 for different reasons: after the delete it belongs to "B", which
    // moved up, while the cancelled insert removes the new record in front of "A" and returns to
    // "A".
    const Case cases[] = {
        {"post",
         [](RecordSet &s) {
             s.edit();
             s.post();
         },
         1},
        {"cancel",
         [](RecordSet &s) {
             s.edit();
             s.cancel();
         },
         1},
        {"refresh", [](RecordSet &s) { s.refresh(); }, 1},
        {"locate", [](RecordSet &s) { s.locate("ID", "A"); }, 1},
        {"bookmark", [](RecordSet &s) { s.gotoBookmark(s.bookmark()); }, 1},
        {"delete", [](RecordSet &s) { s.deleteRecord(); }, 1},
        {"cancel of an insert",
         [](RecordSet &s) {
             s.insert();
             s.cancel();
         },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto set = openSet(3);
        // The open must have set the begin flag, otherwise the checks below would pass without the
        // operation having cleared anything.
        ASSERT_TRUE(set->isBof());
        c.operation(*set);
        EXPECT_EQ(set->recordNumber(), c.recordNumber);
        EXPECT_FALSE(set->isBof());
        EXPECT_FALSE(set->isEof());
    }
}

TEST(RecordSetReplacing, DeletingTheOnlyRecordLeavesAnEmptySet)
{
    auto set = openSet(1);
    // Unlike a delete that leaves other records, this one has nowhere to place the cursor, so both
    // flags end up set and the number is 0.
    set->deleteRecord();
    EXPECT_TRUE(set->isEmpty());
    EXPECT_TRUE(set->isBof());
    EXPECT_TRUE(set->isEof());
    EXPECT_EQ(set->recordNumber(), 0);
}

TEST(RecordSetBookmarks, ReturnToTheirRecordAcrossInsertsAndDeletesOfOthers)
{
    auto set = openSet(3);
    set->next();
    // Taken while "B" is number 2. The bookmark has to follow the record itself, not this number.
    const Bookmark onB = set->bookmark();
    set->first();
    // Inserts in front of "A", giving new, "A", "B", "C", so "B" becomes number 3. Deleting "C"
    // behind it does not change that.
    set->insert();
    set->post(); // a new record before "A" moves "B" to number 4
    set->last();
    set->deleteRecord(); // "C"
    // Moves away from "B", so that the goto below has to do the work.
    set->first();

    set->gotoBookmark(onB);
    EXPECT_EQ(set->asString("ID"), "B");
    EXPECT_EQ(set->recordNumber(), 3);
}

TEST(RecordSetBookmarks, LapseWithTheirRecord)
{
    auto set = openSet(3);
    const Bookmark onA = set->bookmark();
    // Removes "A", the record the bookmark stands for, and makes "B" current.
    set->deleteRecord();
    EXPECT_FALSE(set->bookmarkValid(onA));
    try {
        set->gotoBookmark(onA);
        FAIL() << "going to a deleted record must fail";
    } catch (const RecordSetError &e) {
        EXPECT_EQ(e.message(), "S: Record not found");
    }
    // The failed goto left the cursor where it was, on "B".
    EXPECT_EQ(set->asString("ID"), "B");
}

TEST(RecordSetBookmarks, LapseWhenTheSetIsReRead)
{
    auto set = openSet(2);
    const Bookmark onA = set->bookmark();
    EXPECT_TRUE(set->bookmarkValid(onA));
    // The provider returns the same rows again, yet the bookmark lapses: it belongs to one reading
    // of the data, not to equal values.
    set->refresh();
    EXPECT_FALSE(set->bookmarkValid(onA));
    // With no current record there is nothing to mark, so the bookmark is invalid from the start.
    EXPECT_FALSE(openSet(0)->bookmark().isValid());
}

TEST(RecordSetLocate, MovesToTheFirstEqualValueOrStays)
{
    struct Case {
        const char *field;
        QVariant value;
        bool found;
        int recordNumber;
    };
    // The search value is converted to the kind of the field before comparing, so the text "1"
    // finds amount 1.0. A miss returns false and leaves the cursor on record 2.
    const Case cases[] = {
        {"ID", "C", true, 3},
        {"id", "B", true, 2},             // field names ignore case
        {"ID", "c", false, 2},            // values do not
        {"ID", "B ", false, 2},           // the whole value
        {"AMOUNT", "1", true, 2},         // text given for a number field
        {"AMOUNT", 2, true, 3},           // an integer for a float field
        {"AMOUNT", QVariant(), false, 2}, // no record holds null
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        int scrolls = 0;
        auto set = openSet(3, &scrolls);
        // Starts from "B", so that a miss is seen as number 2 and not confused with a jump to the
        // first record.
        set->next();
        // Drops the scrolls of the open and of next(), leaving those of locate().
        scrolls = 0;
        EXPECT_EQ(set->locate(c.field, c.value), c.found);
        EXPECT_EQ(set->recordNumber(), c.recordNumber);
        // A hit runs the handler once even when the cursor is already there, as in the "B" case.
        // setRecordNumber() skips it for the current number.
        EXPECT_EQ(scrolls, c.found ? 1 : 0);
        EXPECT_FALSE(set->isBof());
    }
}

TEST(RecordSetLocate, RefusesAnUnknownFieldAndAValueOfTheWrongKind)
{
    auto set = openSet(3);
    // Both cases raise an error, unlike a value that is merely absent, for which locate() returns
    // false. The messages below are matched by index, so the two lists must stay in step.
    const std::pair<const char *, QVariant> cases[] = {
        {"NOPE", "A"},
        {"AMOUNT", "abc"},
    };
    const char *messages[] = {"S: Field 'NOPE' not found", "S: 'abc' is not a valid floating point value"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(messages[i]);
        try {
            set->locate(cases[i].first, cases[i].second);
            ADD_FAILURE() << "locate must fail";
        } catch (const RecordSetError &e) {
            EXPECT_EQ(e.message(), messages[i]);
        }
    }
}

TEST(RecordSetRecordNumber, MovesLikeAGridAndRefusesNumbersOutOfRange)
{
    int scrolls = 0;
    auto set = openSet(3, &scrolls);
    set->setRecordNumber(3);
    EXPECT_EQ(set->asString("ID"), "C");
    // Reaching the last record by its number leaves the end flag clear, whereas last() sets it.
    EXPECT_FALSE(set->isEof());
    EXPECT_EQ(scrolls, 2);
    set->setRecordNumber(3); // already there: no move, no handler
    EXPECT_EQ(scrolls, 2);
    // The nearest numbers outside the valid range of 1 to 3. A refused number leaves the cursor on
    // record 3.
    for (int number : {0, 4}) {
        SCOPED_TRACE(number);
        EXPECT_THROW(set->setRecordNumber(number), RecordSetError);
        EXPECT_EQ(set->recordNumber(), 3);
    }
}

TEST(RecordSetClosed, RefusesMovesAndReadsAsEmpty)
{
    // The set has fields but was not opened. It has no provider either, yet refresh() must report
    // the closed state first.
    RecordSet set("S", {fieldDef("ID", FieldKind::Text, 10)});
    const std::function<void()> moves[] = {[&] { set.first(); }, [&] { set.next(); },
                                           [&] { set.locate("ID", "A"); }, [&] { set.refresh(); }};
    for (const auto &move : moves) {
        try {
            move();
            ADD_FAILURE() << "a closed set must refuse";
        } catch (const RecordSetError &e) {
            EXPECT_EQ(e.message(), "S: Cannot perform this operation on a closed dataset");
        }
    }
    // Reads do not raise the error that moves do: the counts are 0, both flags are set and a known
    // field gives empty text.
    EXPECT_EQ(set.recordCount(), 0);
    EXPECT_EQ(set.recordNumber(), 0);
    EXPECT_TRUE(set.isBof() && set.isEof());
    EXPECT_EQ(set.asString("ID"), "");
}

} // namespace
} // namespace redeem::data
