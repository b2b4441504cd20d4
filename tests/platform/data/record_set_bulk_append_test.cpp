// Ready-made records added in one step end as appending, filling in and
// posting each would leave them, without their handlers and notices.

#include "platform/data/data_source.h"
#include "platform/data/record_set.h"

#include "support/error_text.h"

#include <gtest/gtest.h>
#include <memory>

namespace redeem::data {
namespace {

using test::errorOf;

// The definition is taken by value and returned changed, so the helpers can wrap one another in
// the list below. The label is what the error for a missing value shows instead of the field name.
FieldDef required(FieldDef field, const char *label)
{
    field.required = true;
    field.label = QString::fromUtf8(label);
    return field;
}

FieldDef calculated(FieldDef field)
{
    field.calculated = true;
    return field;
}

// Tests address these by position: ID 0, NAME 1, AMOUNT 2, NO 3. Text sizes count bytes, not
// characters: NAME's 6 bytes hold three Chinese characters of two bytes each.
const QList<FieldDef> fields{
    fieldDef("ID", FieldKind::Text, 4), required(fieldDef("NAME", FieldKind::Text, 6), "名稱"),
    fieldDef("AMOUNT", FieldKind::Float), calculated(fieldDef("NO", FieldKind::Integer))};

// "S" holding A and B, open, the cursor on A; each handler counts its runs.
struct Fixture {
    // The handlers installed below capture the address of this Fixture, so it must stay where it
    // was built and must not be moved while the set lives.
    std::unique_ptr<RecordSet> set = std::make_unique<RecordSet>("S", fields);
    QStringList handlersRun;

    Fixture()
    {
        const QList<QList<QVariant>> rows{{"A", "nA", 1.0, {}}, {"B", "nB", 2.0, {}}};
        // The provider holds its own copy of the rows, because it outlives the constructor's local
        // list.
        set->setProvider([rows](const ProviderCommand &) { return RecordTable{fields, rows}; });
        set->open();
        // Handlers are attached after open(), so the list of runs starts empty and does not
        // include anything that opening the set would have caused.
        auto &handlers = set->handlers();
        // Gives each appended record a default name, which lets the append by hand go through a
        // real handler before its own name is assigned.
        handlers.onNewRecord = [this](RecordSet &s) {
            handlersRun << "new";
            s.setValue("NAME", "def");
        };
        handlers.beforePost = [this](RecordSet &) { handlersRun << "before post"; };
        handlers.afterPost = [this](RecordSet &) { handlersRun << "after post"; };
        handlers.afterScroll = [this](RecordSet &) { handlersRun << "scroll"; };
        // This one does not log itself. Calculated values are part of what a bulk append must
        // produce, so its running there is expected and must not count as a handler run.
        handlers.onCalcFields = [](CalculatedRecord &r) { r.setValue("NO", r.recordNumber()); };
        set->setValidator("NAME", [this](RecordSet &) { handlersRun << "validate"; });
    }
};

// The values follow the order of the stored fields, and the calculated NO is left out. The name is
// a QVariant so that a test can leave it null.
PackedValues record(const QString &id, const QVariant &name, double amount)
{
    PackedValuesWriter writer;
    writer.text(id);
    writer.value(name);
    writer.number(amount);
    return writer.take();
}

// Every value of every record, the calculated ones included, with the
// set's cursor, flags and change state.
QStringList snapshot(const RecordSet &set)
{
    QStringList seen;
    for (int row = 0; row < set.recordCount(); ++row) {
        QStringList values;
        for (int field = 0; field < set.fields().size(); ++field) {
            const QVariant value = set.valueAt(row, field);
            // The type name goes into the text, so a double 3 and an integer 3 differ, and a
            // missing value cannot be mistaken for an empty string.
            values << (value.isValid() ? QStringLiteral("%1:%2").arg(value.typeName(), value.toString())
                                       : QStringLiteral("null"));
        }
        seen << values.join(u' ');
    }
    // The position and flags are included because a bulk append must leave the cursor, the state
    // and the count of changes as the single steps do, not merely the same rows.
    seen << QStringLiteral("state %1 at %2 bof %3 eof %4 modified %5 changes %6")
                .arg(int(set.state()))
                .arg(set.recordNumber())
                .arg(set.isBof())
                .arg(set.isEof())
                .arg(set.isModified())
                .arg(set.changeCount());
    return seen;
}

TEST(RecordSetBulkAppend, EndsAsAppendingAndPostingEachRecordWouldButRunsNoHandler)
{
    Fixture byHand;
    // The same two records as the bulk set gets below; a negative amount and a Chinese name are
    // among them.
    for (const auto &[id, name, amount] : {std::tuple{"C", "名稱C", 3.5}, std::tuple{"D", "nD", -4.0}}) {
        byHand.set->append();
        byHand.set->setValue("ID", id);
        byHand.set->setValue("NAME", name);
        byHand.set->setValue("AMOUNT", amount);
        byHand.set->post();
    }

    Fixture bulk;
    std::vector<PackedValues> records;
    records.push_back(record("C", QStringLiteral("名稱C"), 3.5));
    records.push_back(record("D", "nD", -4.0));
    // The records are handed over, so the vector must not be read after this call.
    bulk.set->appendRecords(std::move(records));

    EXPECT_EQ(snapshot(*bulk.set), snapshot(*byHand.set));
    EXPECT_EQ(bulk.set->recordCount(), 4);
    EXPECT_EQ(bulk.set->asString("ID"), "D");
    // Row 2 is counted from 0, so it is the third record, the first one appended; its NO is
    // calculated as 3 although the packed record had no such value.
    EXPECT_EQ(bulk.set->valueAt(2, 3), QVariant(qint64(3)));
    EXPECT_TRUE(bulk.handlersRun.isEmpty()) << bulk.handlersRun.join(", ").toStdString();
    EXPECT_FALSE(byHand.handlersRun.isEmpty()); // the comparison above saw the handlers' work
}

TEST(RecordSetBulkAppend, FinishesAnEditUnderWayFirst)
{
    // Each case gives the handler runs expected from finishing the edit, and the changes counted
    // once one record has been appended.
    struct Case {
        const char *name;
        bool changed;
        QStringList handlersRun;
        int changes;
    };
    // A posted edit and the new record make 2 changes; a cancelled edit leaves only the new
    // record, 1. The expected runs come from the edit alone: no "new" or "scroll" is added for the
    // appended record.
    const Case cases[] = {
        {"a changed edit is posted", true, {"validate", "before post", "after post"}, 2},
        {"an unchanged edit is cancelled", false, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // The cursor is on A, so the edit concerns row 0, whose NAME is read back below as "x" or
        // "nA".
        f.set->edit();
        if (c.changed)
            f.set->setValue("NAME", "x");
        std::vector<PackedValues> records;
        records.push_back(record("C", "nC", 3.0));
        f.set->appendRecords(std::move(records));
        EXPECT_EQ(f.handlersRun, c.handlersRun);
        EXPECT_EQ(f.set->changeCount(), c.changes);
        EXPECT_EQ(f.set->valueAt(0, 1), QVariant(c.changed ? "x" : "nA"));
        EXPECT_EQ(f.set->state(), RecordSetState::Browse);
        // The cursor ends on the appended record, the third, and not on the one that was being
        // edited.
        EXPECT_EQ(f.set->recordNumber(), 3);
    }
}

TEST(RecordSetBulkAppend, ARecordWithoutARequiredValueStopsTheAppendKeepingThoseBefore)
{
    Fixture f;
    std::vector<PackedValues> records;
    records.push_back(record("C", "nC", 3.0));
    // The missing NAME stands in the middle, so the test can tell the record before it, which
    // stays, from the one after it, which must not be added.
    records.push_back(record("D", QVariant(), 4.0));
    records.push_back(record("E", "nE", 5.0));
    EXPECT_EQ(errorOf([&] { f.set->appendRecords(std::move(records)); }),
              "S: Field '名稱' must have a value");
    // Two records from the provider and C make three: the append is not rolled back as a whole,
    // and D and E never get in.
    EXPECT_EQ(f.set->recordCount(), 3);
    EXPECT_EQ(f.set->recordNumber(), 3);
    // The cursor rests on the last record that went in, and the set is back in browsing, so a
    // caller can go on after the error.
    EXPECT_EQ(f.set->asString("ID"), "C");
    EXPECT_EQ(f.set->changeCount(), 1);
    EXPECT_EQ(f.set->state(), RecordSetState::Browse);
}

TEST(RecordSetBulkAppend, IsRefusedWhereAnAppendIs)
{
    Fixture readOnly;
    readOnly.set->setReadOnly(true);
    Fixture closed;
    // Opened by the Fixture first and then closed, so its two records are gone and the count
    // expected below is 0, against 2 for the read-only set.
    closed.set->close();
    for (auto &[f, error] :
         {std::pair<Fixture *, const char *>{&readOnly, "S: Cannot modify a read-only dataset"},
          {&closed, "S: Cannot perform this operation on a closed dataset"}}) {
        std::vector<PackedValues> records;
        records.push_back(record("C", "nC", 3.0));
        // The refusal must come before any record is added; the counts that follow would show a
        // record that slipped in.
        EXPECT_EQ(errorOf([&] { f->set->appendRecords(std::move(records)); }), error);
        EXPECT_EQ(f->set->recordCount(), f == &closed ? 0 : 2);
        EXPECT_EQ(f->set->changeCount(), 0);
    }
}

// The notices a view bound to the set hears, as text.
QStringList noticesOf(const std::function<void(RecordSet &)> &act)
{
    Fixture f;
    // The source is bound once the set is already open, so only what the given action causes is
    // recorded.
    DataSource source(f.set.get());
    QStringList notices;
    // The lambdas write into the local list by reference, so the notices come out in the order in
    // which the source sent them.
    QObject::connect(&source, &DataSource::stateChanged, [&](RecordSetState from, RecordSetState to) {
        notices << QStringLiteral("state %1>%2").arg(int(from)).arg(int(to));
    });
    QObject::connect(&source, &DataSource::recordsAboutToReset, [&] { notices << "about to reset"; });
    QObject::connect(&source, &DataSource::recordsReset, [&] { notices << "reset"; });
    QObject::connect(&source, &DataSource::recordAboutToBeInserted,
                     [&](int row) { notices << QStringLiteral("about to insert %1").arg(row); });
    QObject::connect(&source, &DataSource::recordInserted, [&](int row) {
        // The record is there to read when the view hears of it.
        notices << QStringLiteral("inserted %1 %2").arg(row).arg(f.set->valueAt(row, 0).toString());
    });
    QObject::connect(&source, &DataSource::recordChanged, [&](int row, int field) {
        notices << QStringLiteral("changed %1 %2").arg(row).arg(field);
    });
    QObject::connect(&source, &DataSource::cursorMoved,
                     [&](int row) { notices << QStringLiteral("moved %1").arg(row); });
    QObject::connect(&source, &DataSource::dataChanged,
                     [&](int field) { notices << QStringLiteral("data %1").arg(field); });
    // Runs after all the connections are made; a notice connected later would be missing from the
    // list.
    act(*f.set);
    return notices;
}

TEST(RecordSetBulkAppend, BoundViewsHearEachInsertOrOneResetWhenTheDisplayIsSuspended)
{
    // Builds a fresh pair for each use, since appendRecords takes over the vector it is given.
    const auto twoRecords = [] {
        std::vector<PackedValues> records;
        records.push_back(record("C", "nC", 3.0));
        records.push_back(record("D", "nD", 4.0));
        return records;
    };
    // Rows count from 0, so the new records come in at 2 and 3. Each insert is announced before
    // and after, then followed by one change notice for field -1; neither a state change nor a
    // cursor move is reported.
    EXPECT_EQ(noticesOf([&](RecordSet &s) { s.appendRecords(twoRecords()); }),
              QStringList({"about to insert 2", "inserted 2 C", "data -1", "about to insert 3",
                           "inserted 3 D", "data -1"}));
    // While the display is suspended the single inserts stay silent, and the views hear one pair
    // of reset notices with a single data notice, however many records came.
    EXPECT_EQ(noticesOf([&](RecordSet &s) {
                  s.suspendDisplay();
                  s.appendRecords(twoRecords());
                  s.resumeDisplay();
              }),
              QStringList({"about to reset", "reset", "data -1"}));
    // An empty list must not disturb the views at all, not even with a reset.
    EXPECT_EQ(noticesOf([](RecordSet &s) { s.appendRecords({}); }), QStringList());
}

TEST(RecordSetAssignable, GivesWhatAnAssignmentWouldHoldOrItsError)
{
    // A case holds either an expected value with an empty error, or an error with no value.
    struct Case {
        const char *field;
        QVariant value;
        QVariant held;
        const char *error;
    };
    // The sizes are tried at their limits: "ABCD" fills the 4 bytes of ID and "ABCDE" is refused;
    // three Chinese characters fill the 6 bytes of NAME and one more letter makes 7. The
    // lower-case "id" shows that field names match in either case, and " 2.5 " that blanks round a
    // number are ignored.
    const Case cases[] = {
        {"ID", 1.5, QStringLiteral("1.5"), ""},
        {"id", QStringLiteral("ABCD"), QStringLiteral("ABCD"), ""},
        {"ID", QStringLiteral("ABCDE"), {}, "S: Field 'ID' cannot hold more than 4 bytes"},
        {"NAME", QStringLiteral("名稱四"), QStringLiteral("名稱四"), ""},
        {"NAME", QStringLiteral("名稱四a"), {}, "S: Field 'NAME' cannot hold more than 6 bytes"},
        {"NAME", QString(), QString(), ""},
        {"AMOUNT", QStringLiteral(" 2.5 "), 2.5, ""},
        {"AMOUNT", QStringLiteral("x"), {}, "S: 'x' is not a valid floating point value"},
        {"NO", qint64(1), {}, "S: Field 'NO' cannot be modified"},
        {"NONE", 1, {}, "S: Field 'NONE' not found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        Fixture f;
        // Taken for each case from a new Fixture, so that asking can be shown to leave the values,
        // cursor, state and changes as they were, even when it ends in an error.
        const QStringList before = snapshot(*f.set);
        QVariant held;
        const QString error = errorOf([&] { held = f.set->assignable(c.field, c.value); });
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(snapshot(*f.set), before);
        EXPECT_TRUE(f.handlersRun.isEmpty()); // no validator either
        if (error.isEmpty()) {
            EXPECT_EQ(held, c.held);
            // The type is checked as well as the value, because QVariant can call numbers of
            // different types equal.
            EXPECT_EQ(held.typeId(), c.held.typeId());
        }
        // What setValue makes of the same value while editing.
        f.set->edit();
        QVariant assigned;
        // The same value now goes through a real assignment; on an error the lambda ends before
        // the value is read, so it is compared only when there was none.
        const QString assignedError = errorOf([&] {
            f.set->setValue(c.field, c.value);
            assigned = f.set->value(c.field);
        });
        EXPECT_EQ(assignedError, c.error);
        if (assignedError.isEmpty()) {
            EXPECT_EQ(assigned, held);
        }
        f.set->cancel();
    }
}

} // namespace
} // namespace redeem::data
