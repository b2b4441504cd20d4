// A record set that opens on its first rows and takes the others by key as
// its operations need them behaves as the same set holding every row.

#include "platform/data/data_source.h"
#include "platform/data/record_set.h"
#include "platform/ui/record_set_model.h"

#include <gtest/gtest.h>
#include <memory>

namespace redeem::data {
namespace {

// ID is the key by which the later rows are asked for, and AMOUNT carries the position of a row,
// as rowsOf fills it.
const QList<FieldDef> fields{fieldDef("ID", FieldKind::Text, 30), fieldDef("AMOUNT", FieldKind::Float)};

// Keys in the order the source gives them: numbers as the module makes
// them, a longer one, and keys that are no number or too long for an id.
QStringList keysInOrder(int count)
{
    QStringList keys;
    for (int i = 0; i < count; ++i) {
        // Position 7 gives 202612160007A, which ends in a letter; position 9 gives 23 digits, more
        // than 64 bits can hold. Both kinds come back every 50 positions, so 57 and 207 are of the
        // first kind and 59 and 259 of the second. The rest have 12 digits, or 13 where the
        // position divides by 3.
        if (i % 50 == 7)
            keys << QStringLiteral("20261216%1A").arg(i, 4, 10, QLatin1Char('0'));
        else if (i % 50 == 9)
            keys << QStringLiteral("2026121600000000000%1").arg(i, 4, 10, QLatin1Char('0'));
        else
            keys << QStringLiteral("20261216%1").arg(i, 4 + (i % 3 == 0), 10, QLatin1Char('0'));
    }
    return keys;
}

RecordTable rowsOf(const QStringList &keys, const QStringList &all)
{
    RecordTable table{fields, {}};
    // The amount is the position of the key in the whole list, not in the part asked for: the key
    // at 207 has amount 207 however it was fetched. A row put under the wrong key would therefore
    // show.
    for (const QString &key : keys)
        table.rows.append({key, double(all.indexOf(key))});
    return table;
}

// What one source of rows was asked.
struct Asked {
    int keySlices = 0;
    int keysHanded = 0;
    int rowReads = 0;
};

// The reference for comparisons: its provider gives all the rows at once, and no deferred rows are
// set.
std::unique_ptr<RecordSet> fullSet(const QStringList &keys)
{
    auto set = std::make_unique<RecordSet>("S", fields);
    set->setProvider([keys](const ProviderCommand &) { return PackedTable(rowsOf(keys, keys)); });
    set->open();
    return set;
}

std::unique_ptr<RecordSet> deferredSet(const QStringList &keys, int firstPage, Asked &asked)
{
    auto set = std::make_unique<RecordSet>("S", fields);
    // How many keys have been given out so far, shared by the provider and the key source. Both
    // lambdas outlive this function, so the count lives on the heap; the provider sets it again on
    // each run, so keys go on after the first page.
    auto handed = std::make_shared<int>(0);
    set->setProvider([keys, firstPage, handed](const ProviderCommand &) {
        *handed = qMin(firstPage, int(keys.size()));
        return PackedTable(rowsOf(keys.mid(0, *handed), keys));
    });
    // Set before open(): the key field, a source of the next keys in order, and a source of the
    // rows for given keys. The last two count into asked by reference, so that object must outlive
    // the set.
    set->setDeferredRows({QStringLiteral("ID"),
                          [keys, handed, &asked](int count) {
                              // mid() gives fewer keys near the end and none after it, so a count
                              // larger than what remains is harmless: with 12 keys and 10 handed
                              // out, asking for 5 returns 2.
                              const QStringList slice = keys.mid(*handed, count);
                              *handed += int(slice.size());
                              ++asked.keySlices;
                              asked.keysHanded += int(slice.size());
                              return slice;
                          },
                          [keys, &asked](const QStringList &wanted) {
                              ++asked.rowReads;
                              return PackedTable(rowsOf(wanted, keys));
                          }});
    set->open();
    return set;
}

enum class Op { First, Last, Next, Prior, GoTo, Locate, Insert, Delete, Edit, CancelInsert };

// The two meanings of number count differently: GoTo counts records from 1, Locate positions in
// the key list from 0. GoTo 58 and Locate 57 would reach the same row of an unchanged set.
struct Step {
    Op op;
    int number = 0; // GoTo: the record number; Locate: the key's position (-1: none)
};

// The name becomes part of the test's name, so it may hold only letters and digits, and no two
// cases may share one.
struct ScriptCase {
    const char *name;
    int records;
    int firstPage;
    QList<Step> steps;
};

// What a clerk could see of the set after a step.
QString seen(RecordSet &set)
{
    // The flags and state are compared along with the values, since stepping past either end
    // changes bof or eof while the record shown stays the same.
    return QStringLiteral("#%1 bof=%2 eof=%3 id=%4 amount=%5 state=%6")
        .arg(set.recordNumber())
        .arg(set.isBof())
        .arg(set.isEof())
        .arg(set.asString(QStringLiteral("ID")))
        .arg(set.asString(QStringLiteral("AMOUNT")))
        .arg(int(set.state()));
}

void run(RecordSet &set, const Step &step, const QStringList &keys)
{
    switch (step.op) {
    case Op::First:
        set.first();
        break;
    case Op::Last:
        set.last();
        break;
    case Op::Next:
        set.next();
        break;
    case Op::Prior:
        set.prior();
        break;
    case Op::GoTo:
        set.setRecordNumber(step.number);
        break;
    case Op::Locate:
        // A position of -1 looks for "none", a key that keysInOrder never makes, so the deferred
        // set has to deal with a search that fails.
        set.locate(QStringLiteral("ID"), step.number < 0 ? QStringLiteral("none") : keys[step.number]);
        break;
    case Op::Insert:
        set.insert();
        // The key is made from the current record number, so both sets insert the same key as long
        // as they stand at the same place.
        set.setValue(QStringLiteral("ID"), QStringLiteral("NEW%1").arg(set.recordNumber()));
        set.post();
        break;
    case Op::Delete:
        set.deleteRecord();
        break;
    case Op::Edit:
        set.edit();
        // A negative amount never comes from rowsOf, so an edited row overwritten by a later fetch
        // would be seen.
        set.setValue(QStringLiteral("AMOUNT"), -1.0);
        set.post();
        break;
    case Op::CancelInsert:
        set.insert();
        set.cancel();
        break;
    }
}

// A deferred set is first drained, seven rows at a time so that many small fetches are joined,
// because recordCount() would otherwise leave out the rows not yet taken. This changes the set, so
// it comes after the steps of a script.
QStringList everyRow(RecordSet &set)
{
    while (set.hasMoreRows())
        set.fetchMoreRows(7);
    QStringList rows;
    for (int row = 0; row < set.recordCount(); ++row)
        rows << set.valueAt(row, 0).toString() + u'=' + set.valueAt(row, 1).toString();
    return rows;
}

class DeferredRowsScripts : public testing::TestWithParam<ScriptCase> {};

TEST_P(DeferredRowsScripts, EveryStepShowsWhatTheWholeSetShows)
{
    const ScriptCase &c = GetParam();
    const QStringList keys = keysInOrder(c.records);
    Asked asked;
    auto whole = fullSet(keys);
    auto deferred = deferredSet(keys, c.firstPage, asked);
    // The two sets must agree before the first step, or the differences found later would say
    // nothing about the steps.
    ASSERT_EQ(seen(*deferred), seen(*whole));
    for (int at = 0; at < c.steps.size(); ++at) {
        run(*whole, c.steps[at], keys);
        run(*deferred, c.steps[at], keys);
        // Stops at the first step that differs, since the steps after it would start from
        // different places.
        ASSERT_EQ(seen(*deferred), seen(*whole)) << "after step " << at;
    }
    // Looking at the current record alone would miss a row lost, doubled or out of order
    // elsewhere, so the whole contents are compared at the end.
    EXPECT_EQ(everyRow(*deferred), everyRow(*whole));
}

// Most scripts cross the edge of the first page. In the walk over 5 records with a page of 2, four
// steps reach the last record and two more push against the end, and then six go back past the
// start. Record 58 is position 57, a key ending in a letter; the keys located at 207 and 259 are
// one of each odd kind.
INSTANTIATE_TEST_SUITE_P(
    Scripts, DeferredRowsScripts,
    testing::Values(
        ScriptCase{
            "WalkForwardPastThePage", 12, 3, {{Op::Next}, {Op::Next}, {Op::Next}, {Op::Next}, {Op::Next}}},
        ScriptCase{"WalkToTheEndAndBack",
                   5,
                   2,
                   {{Op::Next},
                    {Op::Next},
                    {Op::Next},
                    {Op::Next},
                    {Op::Next},
                    {Op::Next},
                    {Op::Prior},
                    {Op::Prior},
                    {Op::Prior},
                    {Op::Prior},
                    {Op::Prior},
                    {Op::Prior}}},
        ScriptCase{"LastThenFirst", 300, 10, {{Op::Last}, {Op::Prior}, {Op::First}, {Op::Prior}}},
        ScriptCase{"RecordNumbersDeepInTheHistory", 300, 10, {{Op::GoTo, 250}, {Op::GoTo, 58}, {Op::Next}}},
        ScriptCase{"LocateUnreadKeysAndAMissingOne",
                   300,
                   10,
                   {{Op::Locate, 207}, {Op::Locate, 259}, {Op::Locate, -1}, {Op::Prior}}},
        ScriptCase{"InsertEditAndDeleteBeforeTheRestCame",
                   200,
                   4,
                   {{Op::Next},
                    {Op::Insert},
                    {Op::Next},
                    {Op::Edit},
                    {Op::Delete},
                    {Op::CancelInsert},
                    {Op::Last},
                    {Op::Insert},
                    {Op::Delete}}},
        ScriptCase{"AnEmptySet", 0, 5, {{Op::Next}, {Op::Last}, {Op::Locate, -1}, {Op::Insert}}},
        ScriptCase{"AllRowsOnTheFirstPage", 4, 10, {{Op::Last}, {Op::Next}, {Op::Prior}}}),
    [](const testing::TestParamInfo<ScriptCase> &info) { return std::string(info.param.name); });

TEST(DeferredRows, RowsNobodyReadIsNeverFetchedAndKeysComeOnlyAsFarAsNeeded)
{
    const QStringList keys = keysInOrder(5000);
    Asked asked;
    auto set = deferredSet(keys, 64, asked);
    // Opening brings the first page only: no key beyond it and no row by key has been asked for
    // yet.
    EXPECT_EQ(asked.keysHanded, 0);
    EXPECT_EQ(asked.rowReads, 0);

    set->setRecordNumber(100);
    EXPECT_EQ(set->asString(QStringLiteral("ID")), keys[99]);
    // Numbers alone are taken; only the keys that are no number bring their rows.
    EXPECT_LE(asked.keysHanded, 100 - 64);
    const int readsForOddKeys = asked.rowReads;
    set->next();
    // Reading record 100 fetched its neighbours too, so the step to 101 must not cost another
    // read.
    EXPECT_EQ(asked.rowReads, readsForOddKeys) << "the row after the one read came with its page";

    EXPECT_TRUE(set->locate(QStringLiteral("ID"), keys[4990]));
    // Position 4990 counts from 0, so it is record 4991.
    EXPECT_EQ(set->recordNumber(), 4991);
    // If rows are still outstanding, the keys up to about the located one must have been handed
    // over, because its record number depends on those before it; a set with nothing outstanding
    // passes as well.
    EXPECT_FALSE(set->hasMoreRows() && asked.keysHanded < 4990 - 64);
    // Between the first page and position 4990 lie 196 odd keys, two in each 50, whose rows do
    // have to come. The limit of 120 therefore also demands that they be fetched several at a time
    // and not one by one.
    EXPECT_LT(asked.rowReads, 120) << "a locate by key reads no other rows";
}

TEST(DeferredRows, ViewsSeeRowsAppendedWithoutAnyChangeOfTheShownRecord)
{
    const QStringList keys = keysInOrder(500);
    Asked asked;
    auto set = deferredSet(keys, 64, asked);
    DataSource source(set.get());
    ui::RecordSetModel model(&source);
    int dataChanges = 0;
    // Counts the notices that tell a view its shown record changed; it is expected to stay at 0
    // while rows are added behind the cursor.
    QObject::connect(&source, &DataSource::dataChanged, [&](int) { ++dataChanges; });
    EXPECT_EQ(model.rowCount(), 64);

    // The return value is the number of rows added, so the model grows from 64 to 164 with them.
    EXPECT_EQ(set->fetchMoreRows(100), 100);
    EXPECT_EQ(model.rowCount(), 164);
    EXPECT_EQ(model.data(model.index(150, 0)).toString(), keys[150]);
    // Only 336 rows are left; asking for 1000 takes those, and the model ends at 500.
    set->fetchMoreRows(1000);
    EXPECT_EQ(model.rowCount(), 500);
    EXPECT_FALSE(set->hasMoreRows());
    EXPECT_EQ(dataChanges, 0);
    // The cursor stays on the first record with bof still set, so filling in rows is not a move.
    EXPECT_EQ(set->recordNumber(), 1);
    EXPECT_TRUE(set->isBof());
}

} // namespace
} // namespace redeem::data
