// Opening, closing, re-reading and emptying a record set; calculated fields;
// suspending its display.

#include "platform/data/record_set.h"
#include "platform/data/record_set_error.h"

#include "support/error_text.h"

#include <gtest/gtest.h>
#include <memory>

namespace redeem::data {
namespace {

using test::errorOf;

// Rows a test can change between fetches, as the database would.
struct FakeTable {
    // The provider hands out this table as it stands at the moment of a fetch, so a change made
    // here stays unseen by an open set until its next open or refresh.
    RecordTable table;
    // Commands in the order they were received, one for each fetch. Tests read the size as the
    // number of fetches: 1 after an open, 2 after a further refresh.
    QList<ProviderCommand> commands;

    RecordSet::Provider provider()
    {
        // The lambda holds a pointer to this object, so the FakeTable must stay in place for as
        // long as the set may fetch. The tests declare the table before the set, which destroys
        // the set first.
        return [this](const ProviderCommand &command) {
            commands.append(command);
            return table;
        };
    }
};

FieldDef lineNumberField()
{
    // A calculated field has no provider column behind it. lineSet() supplies none called RECID,
    // and the open still succeeds; the value comes from the onCalcFields handler.
    FieldDef def = fieldDef("RECID", FieldKind::Integer);
    def.label = "序";
    def.calculated = true;
    return def;
}

// Tests address these fields by position as well as by name: 0 is ID, 1 is AMOUNT and 2 is RECID.
// Reordering the list breaks the column() and valuesAt() expectations.
const QList<FieldDef> lineFields{fieldDef("ID", FieldKind::Text, 10), fieldDef("AMOUNT", FieldKind::Float),
                                 lineNumberField()};

// Lines "A", "B", ... with amounts 10, 20, ...; RECID numbers them.
std::unique_ptr<RecordSet> lineSet(FakeTable &source, int count)
{
    // The columns differ from lineFields in order, in letter case and in the kind of the amount,
    // and EXTRA has no matching field. An open that copied by position would put amounts into ID.
    source.table.fields = {fieldDef("amount", FieldKind::Integer), fieldDef("EXTRA", FieldKind::Text),
                           fieldDef("id", FieldKind::Text)};
    source.table.rows.clear();
    // Cells follow the order of the provider columns, so cell 0 is the amount, which later tests
    // overwrite as row[0]. For i = 1 the row is 20, "x", "B".
    for (int i = 0; i < count; ++i)
        source.table.rows.append({qint64(10 * (i + 1)), "x", QString(QChar(u'A' + i))});
    auto set = std::make_unique<RecordSet>("S", lineFields);
    set->setProvider(source.provider());
    // Record numbers start at 1, so the first record gets RECID 1 although its row index is 0.
    set->handlers().onCalcFields = [](CalculatedRecord &r) { r.setValue("RECID", r.recordNumber()); };
    return set;
}

// Reads by row index through valueAt(), which leaves the cursor alone, so a test can take a column
// in the middle of a sequence of moves. Numbers come back as text, for example "1" for an integer
// 1.
QStringList column(const RecordSet &set, int field)
{
    QStringList values;
    for (int row = 0; row < set.recordCount(); ++row)
        values << set.valueAt(row, field).toString();
    return values;
}

TEST(RecordSetOpen, MapsProviderColumnsByNameIntoTheFieldKinds)
{
    FakeTable source;
    auto set = lineSet(source, 2);
    set->setCommand("select * from LINES where ID = :ID", {{"ID", "A"}});
    set->open();
    ASSERT_EQ(source.commands.size(), 1);
    EXPECT_EQ(source.commands[0].text, "select * from LINES where ID = :ID");
    EXPECT_EQ(source.commands[0].parameters.value("ID"), "A");

    EXPECT_EQ(set->state(), RecordSetState::Browse);
    EXPECT_EQ(column(*set, 0), QStringList({"A", "B"}));
    // Row and field indexes start at 0, so this is the amount of "B". The provider delivers it as
    // the integer 20 and the set holds it as a double.
    EXPECT_EQ(set->valueAt(1, 1).typeId(), QMetaType::Double); // converted to the field's kind
    // Reading by name uses the current record, and an open leaves the cursor on the first one,
    // whose amount is 10.
    EXPECT_EQ(set->asFloat("AMOUNT"), 10);
    EXPECT_EQ(set->fieldIndex("EXTRA"), -1);
}

TEST(RecordSetOpen, FailsWithoutChangingTheClosedSet)
{
    // breakIt runs on a complete, working set just before the open, so its one change is the sole
    // cause of the failure. The error is compared as a whole, not as a fragment.
    struct Case {
        const char *name;
        std::function<void(RecordSet &, FakeTable &)> breakIt;
        const char *error;
    };
    // The missing column is reported under the name of the set's own field, AMOUNT, not under the
    // provider's spelling. The bad value sits in the second row, so the first row converts well
    // and must still not remain in the set. An error raised by the provider itself passes through
    // without the "S: " prefix.
    const Case cases[] = {
        {"missing column", [](RecordSet &, FakeTable &t) { t.table.fields[0].name = "OTHER"; },
         "S: Field 'AMOUNT' not found"},
        {"value of the wrong kind", [](RecordSet &, FakeTable &t) { t.table.rows[1][0] = "ten"; },
         "S: 'ten' is not a valid floating point value"},
        {"provider error",
         [](RecordSet &s, FakeTable &) {
             s.setProvider([](const ProviderCommand &) -> RecordTable { throw Error("database gone"); });
         },
         "database gone"},
        {"no provider", [](RecordSet &s, FakeTable &) { s.setProvider({}); },
         "S: Missing data provider or data packet"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeTable source;
        auto set = lineSet(source, 2);
        // Counts afterOpen runs. The handler belongs to a successful open, so the count has to
        // stay 0 here.
        int opened = 0;
        set->handlers().afterOpen = [&opened](RecordSet &) { ++opened; };
        c.breakIt(*set, source);
        EXPECT_EQ(errorOf([&] { set->open(); }), c.error);
        EXPECT_EQ(set->state(), RecordSetState::Closed);
        EXPECT_EQ(set->recordCount(), 0);
        EXPECT_EQ(opened, 0);
    }
}

TEST(RecordSetOpen, WithoutFieldsTakesTheProvidersUntilClosed)
{
    const RecordTable table{{fieldDef("Form_name", FieldKind::Text), fieldDef("S_EDIT", FieldKind::Integer)},
                            {{"FormRedeem", qint64(1)}}};
    // No field list is given, so the set takes its fields from the table at open and gives them up
    // again at close.
    RecordSet set("CDS_Power");
    set.setProvider([&table](const ProviderCommand &) { return table; });
    // Before the open there are no fields at all, so even a plain read fails on the name. A closed
    // set with declared fields returns an empty value instead.
    EXPECT_EQ(errorOf([&] { set.asInteger("S_EDIT"); }), "CDS_Power: Field 'S_EDIT' not found");
    set.open();
    EXPECT_EQ(set.fields().size(), 2);
    EXPECT_TRUE(set.locate("FORM_NAME", "FormRedeem"));
    EXPECT_EQ(set.asInteger("s_edit"), 1);
    set.close();
    EXPECT_TRUE(set.fields().isEmpty());
}

TEST(RecordSetClose, DiscardsTheCopyAndItsChanges)
{
    FakeTable source;
    auto set = lineSet(source, 2);
    set->open();
    // The open left the cursor on "A", so this removes "A" from the set's copy. The provider's
    // table keeps both rows, which is why the second open finds 2 records again.
    set->deleteRecord();
    set->close();
    EXPECT_EQ(set->state(), RecordSetState::Closed);
    EXPECT_EQ(set->changeCount(), 0);
    EXPECT_EQ(set->recordCount(), 0);
    set->open();
    EXPECT_EQ(set->recordCount(), 2);
}

TEST(RecordSetRefresh, FetchesAgainKeepingTheRecordNumber)
{
    struct Case {
        int before; // record number before
        int rowsNow;
        int after;
    };
    // The record number is kept where the new rows allow it and otherwise drops to the last row: 3
    // with 2 rows left gives 2, and 1 with no rows left gives 0.
    const Case cases[] = {{2, 3, 2}, {3, 2, 2}, {1, 0, 0}, {1, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " of 3, then " << c.rowsNow << " rows");
        FakeTable source;
        auto set = lineSet(source, 3);
        set->open();
        set->setRecordNumber(c.before);
        source.table.rows = source.table.rows.mid(0, c.rowsNow);
        // The new amount 99 differs from the original 10, 20 and 30, so reading it back proves
        // that the values were fetched again and not merely cut down to the new count.
        for (QList<QVariant> &row : source.table.rows)
            row[0] = qint64(99);
        set->refresh();
        EXPECT_EQ(source.commands.size(), 2);
        EXPECT_EQ(set->recordCount(), c.rowsNow);
        // An empty set has no current record, and a number read from it comes back as 0.
        EXPECT_EQ(set->asFloat("AMOUNT"), c.rowsNow == 0 ? 0 : 99);
        EXPECT_EQ(set->recordNumber(), c.after);
        // A refresh clears both flags when records remain, even with the cursor on the first or
        // last one. With no records both are set.
        EXPECT_EQ(set->isBof(), c.rowsNow == 0);
        EXPECT_EQ(set->isEof(), c.rowsNow == 0);
    }
}

TEST(RecordSetRefresh, IsRefusedWhileTheCopyHoldsChanges)
{
    struct Case {
        const char *name;
        std::function<void(RecordSet &)> change;
        bool refused;
    };
    // A change counts once it is posted or the record is deleted; a cancelled edit or insert
    // leaves nothing behind. In the last case removeAll() also drops the deletion recorded just
    // before it, so the refresh is allowed.
    const Case cases[] = {
        {"posted edit",
         [](RecordSet &s) {
             s.edit();
             s.setValue("AMOUNT", 1.0);
             s.post();
         },
         true},
        {"posted new record",
         [](RecordSet &s) {
             s.append();
             s.post();
         },
         true},
        {"deleted record", [](RecordSet &s) { s.deleteRecord(); }, true},
        {"cancelled edit",
         [](RecordSet &s) {
             s.edit();
             s.setValue("AMOUNT", 1.0);
             s.cancel();
         },
         false},
        {"cancelled new record",
         [](RecordSet &s) {
             s.insert();
             s.cancel();
         },
         false},
        {"emptied",
         [](RecordSet &s) {
             s.deleteRecord();
             s.removeAll();
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeTable source;
        auto set = lineSet(source, 3);
        set->open();
        // Moves to "B", so that a cursor reset to the first record by a refused refresh would show
        // up in the record number.
        set->next();
        c.change(*set);
        const int count = set->recordCount();
        const int number = set->recordNumber();
        const QStringList ids = column(*set, 0);
        // The provider now holds two rows and lacks "A". A refresh that goes through gives 2
        // records, and one that is refused must leave the snapshot taken above intact.
        source.table.rows.removeFirst();

        const QString error = errorOf([&] { set->refresh(); });
        EXPECT_EQ(set->hasChanges(), c.refused);
        if (!c.refused) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(set->recordCount(), 2);
            continue;
        }
        EXPECT_EQ(error, "S: Must apply updates before refreshing data");
        // The single command is the one from the open: the refusal comes before the provider is
        // called.
        EXPECT_EQ(source.commands.size(), 1);
        EXPECT_EQ(set->recordCount(), count);
        EXPECT_EQ(set->recordNumber(), number);
        EXPECT_EQ(column(*set, 0), ids);
    }
}

TEST(RecordSetRemoveAll, EmptiesTheSetWithoutHandlers)
{
    FakeTable source;
    auto set = lineSet(source, 3);
    set->open();
    set->next();
    // Leaves an unposted edit open, so removeAll() has to drop it as well and bring the set back
    // to Browse.
    set->edit();
    set->setValue("ID", "Z");
    int handlers = 0;
    const auto count = [&handlers](RecordSet &) { ++handlers; };
    // Installed after the next() above, so the scroll of that move is not counted.
    set->handlers().beforeDelete = count;
    set->handlers().afterScroll = count;

    set->removeAll();
    EXPECT_EQ(set->recordCount(), 0);
    EXPECT_EQ(set->state(), RecordSetState::Browse);
    EXPECT_TRUE(set->isBof() && set->isEof());
    // Emptying is not recorded as three deletions, so nothing is left to apply and a refresh stays
    // possible.
    EXPECT_EQ(set->changeCount(), 0);
    EXPECT_EQ(handlers, 0);
}

TEST(RecordSetCalculatedFields, NumberTheRecordsInTheirCurrentOrder)
{
    FakeTable source;
    auto set = lineSet(source, 3);
    set->open();
    EXPECT_EQ(column(*set, 2), QStringList({"1", "2", "3"}));

    set->deleteRecord(); // "A"
    EXPECT_EQ(column(*set, 0), QStringList({"B", "C"}));
    EXPECT_EQ(column(*set, 2), QStringList({"1", "2"}));

    set->insert(); // before "B"
    // The inserted record is numbered before it is posted, which pushes "B" and "C" to 2 and 3.
    EXPECT_EQ(column(*set, 2), QStringList({"1", "2", "3"}));
    EXPECT_EQ(set->asInteger("RECID"), 1);
    set->cancel();

    // The earlier deletion of "A" was local, so the provider still had three rows. Without "C" the
    // reopened set holds "A" and "B".
    source.table.rows.removeLast();
    set->close();
    set->open();
    EXPECT_EQ(column(*set, 2), QStringList({"1", "2"}));
    set->last();
    EXPECT_EQ(set->asInteger("RECID"), 2);
}

TEST(RecordSetCalculatedFields, SeeTheirRecordAndCannotBeAssignedElsewhere)
{
    FakeTable source;
    auto set = lineSet(source, 2);
    set->handlers().onCalcFields = [](CalculatedRecord &r) {
        r.setValue("RECID", r.value("AMOUNT").toDouble() * 2);
    };
    set->open();
    // The second record has amount 20, so the handler assigns 40.0, and the Integer kind of RECID
    // turns it into a qint64.
    EXPECT_EQ(set->valueAt(1, 2), QVariant(qint64(40)));
    set->edit();
    set->setValue("AMOUNT", 7.0);
    // The pending amount 7 already feeds the calculation, 7 * 2 = 14, although the edit is not
    // posted yet.
    EXPECT_EQ(set->asInteger("RECID"), 14);
    EXPECT_EQ(errorOf([&] { set->setValue("RECID", 1); }), "S: Field 'RECID' cannot be modified");

    // The new handler assigns a stored field, which is refused even inside onCalcFields. The error
    // appears at the next read of RECID, because that read is what runs the handler.
    set->handlers().onCalcFields = [](CalculatedRecord &r) { r.setValue("AMOUNT", 1); };
    set->post(); // a change makes the values stale
    EXPECT_EQ(errorOf([&] { set->asString("RECID"); }), "S: Field 'AMOUNT' cannot be modified");
}

TEST(RecordSetCalculatedFields, AreReadWithStoredOnesWhenSeveralFieldsAreReadAtOnce)
{
    FakeTable source;
    auto set = lineSet(source, 2);
    set->open();
    // Values come back in the order asked for, with field 2 calculated and the others stored. The
    // next check repeats a field index, which yields its value twice.
    EXPECT_EQ(set->valuesAt(1, {2, 0, 1}), QList<QVariant>({qint64(2), QStringLiteral("B"), 20.0}));
    EXPECT_EQ(set->valuesAt(0, {1, 0, 1}), QList<QVariant>({10.0, QStringLiteral("A"), 10.0}));
    // Out of range reads as null, as one field does.
    EXPECT_EQ(set->valuesAt(5, {0, 1}), QList<QVariant>(2));
    EXPECT_EQ(set->valuesAt(0, {0, 9}), QList<QVariant>({QStringLiteral("A"), QVariant()}));
}

TEST(RecordSetDisplay, SuspendedSetsSendOneResetWhenResumed)
{
    FakeTable source;
    auto set = lineSet(source, 3);
    set->open();
    QStringList notices;
    QObject::connect(set.get(), &RecordSet::stateChanged, [&](RecordSetState from, RecordSetState to) {
        notices << QStringLiteral("state %1>%2").arg(int(from)).arg(int(to));
    });
    QObject::connect(set.get(), &RecordSet::recordsAboutToReset, [&] { notices << "about to reset"; });
    QObject::connect(set.get(), &RecordSet::recordsReset, [&] { notices << "reset"; });
    QObject::connect(set.get(), &RecordSet::recordInserted, [&](int) { notices << "inserted"; });
    QObject::connect(set.get(), &RecordSet::recordChanged, [&](int, int) { notices << "changed"; });
    QObject::connect(set.get(), &RecordSet::cursorMoved, [&](int) { notices << "moved"; });

    int scrolls = 0;
    set->handlers().afterScroll = [&scrolls](RecordSet &) { ++scrolls; };
    set->suspendDisplay();
    // Suspensions nest, so two of them need two calls of resumeDisplay() before any notice goes
    // out.
    set->suspendDisplay();
    EXPECT_TRUE(set->displaySuspended());
    set->next();
    set->append();
    set->setValue("ID", "N");
    set->resumeDisplay();
    EXPECT_TRUE(notices.isEmpty());
    // One run is for next() and one for append(). Assigning a value does not scroll.
    EXPECT_EQ(scrolls, 2); // handlers still run

    set->resumeDisplay();
    EXPECT_FALSE(set->displaySuspended());
    // The moves and edits collapse into one net state change, from Browse to the open append,
    // followed by a single pair of reset notices.
    EXPECT_EQ(notices, QStringList({"state 1>3", "about to reset", "reset"}));

    notices.clear();
    set->resumeDisplay(); // one too many does nothing
    // The appended record is still pending, so this move ends it first: the state returns from 3
    // to 1 and the record is reported as changed, then the cursor notice follows.
    set->next();
    EXPECT_EQ(notices, QStringList({"state 3>1", "changed", "moved"}));
}

} // namespace
} // namespace redeem::data
