// A data source passes its record set's notices on and can be re-pointed.

#include "platform/data/data_source.h"

#include <gtest/gtest.h>
#include <memory>

namespace redeem::data {
namespace {

// Drives small in-memory record sets and compares, as text and in order, the signals a DataSource
// sends out for them. makeSet supplies the sets, and NoticeLog listens to the source, never to the
// set, so an entry proves that the source passed the notice on. The table-driven test covers
// single operations on one set; the others cover what the source does by itself when its set is
// exchanged, destroyed or suspended. A log starts recording when it is built, so whatever a test
// does before that, such as opening the set, leaves no entry.
const QList<FieldDef> fields{fieldDef("ID", FieldKind::Text, 10), fieldDef("NAME", FieldKind::Text, 20)};

// Returns a closed set whose IDs count up from "A", with "n" as each NAME: a count of 2 gives the
// rows (A, n) and (B, n). Tests open it themselves.
std::unique_ptr<RecordSet> makeSet(const QString &name, int count)
{
    auto set = std::make_unique<RecordSet>(name, fields);
    QList<QList<QVariant>> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QString(QChar(u'A' + i)), "n"});
    // The rows are captured by value because the provider is called after this function has
    // returned. It ignores the command, so a re-read brings the same rows again.
    set->setProvider([rows](const ProviderCommand &) { return RecordTable{fields, rows}; });
    return set;
}

// The notices a view bound to the source hears, as text.
struct NoticeLog {
    QStringList entries;

    // The lambdas hold this object's address and have no receiver that would disconnect them, so
    // the log must stay where it was built and outlive the last notice of the source.
    explicit NoticeLog(DataSource &source)
    {
        // Indexed by the numeric value of the state, so the names must keep the order of
        // RecordSetState.
        static const char *states[] = {"Closed", "Browse", "Edit", "Insert"};
        QObject::connect(&source, &DataSource::stateChanged, [this](RecordSetState from, RecordSetState to) {
            entries << QStringLiteral("state %1>%2").arg(states[int(from)], states[int(to)]);
        });
        // Field -1 stands for the record as a whole, as after a move or a post; an assignment to
        // NAME, the second field, gives 1.
        QObject::connect(&source, &DataSource::dataChanged,
                         [this](int field) { entries << QStringLiteral("data %1").arg(field); });
        QObject::connect(&source, &DataSource::recordsAboutToReset, [this] { entries << "about to reset"; });
        QObject::connect(&source, &DataSource::recordsReset, [this] { entries << "reset"; });
        QObject::connect(&source, &DataSource::recordAboutToBeInserted,
                         [this](int row) { entries << QStringLiteral("about to insert %1").arg(row); });
        QObject::connect(&source, &DataSource::recordInserted,
                         [this](int row) { entries << QStringLiteral("inserted %1").arg(row); });
        QObject::connect(&source, &DataSource::recordAboutToBeRemoved,
                         [this](int row) { entries << QStringLiteral("about to remove %1").arg(row); });
        QObject::connect(&source, &DataSource::recordRemoved,
                         [this](int row) { entries << QStringLiteral("removed %1").arg(row); });
        QObject::connect(&source, &DataSource::recordChanged, [this](int row, int field) {
            entries << QStringLiteral("changed %1 %2").arg(row).arg(field);
        });
        QObject::connect(&source, &DataSource::cursorMoved,
                         [this](int row) { entries << QStringLiteral("moved %1").arg(row); });
    }
};

TEST(DataSource, PassesOnTheNoticesOfEachOperation)
{
    struct Case {
        const char *name;
        std::function<void(RecordSet &)> prepare;
        std::function<void(RecordSet &)> act;
        QStringList expected;
    };
    const auto nothing = [](RecordSet &) {};
    const Case cases[] = {
        {"open",
         nothing,
         [](RecordSet &s) { s.open(); },
         {"about to reset", "state Closed>Browse", "reset", "data -1"}},
        {"close",
         [](RecordSet &s) { s.open(); },
         [](RecordSet &s) { s.close(); },
         {"about to reset", "state Browse>Closed", "reset"}},
        {"next", [](RecordSet &s) { s.open(); }, [](RecordSet &s) { s.next(); }, {"moved 1", "data -1"}},
        {"edit",
         [](RecordSet &s) { s.open(); },
         [](RecordSet &s) { s.edit(); },
         {"state Browse>Edit", "changed 0 -1", "data -1"}},
        {"assignment",
         [](RecordSet &s) {
             s.open();
             s.edit();
         },
         [](RecordSet &s) { s.setValue("NAME", "x"); },
         {"changed 0 1", "data 1"}},
        {"post",
         [](RecordSet &s) {
             s.open();
             s.edit();
         },
         [](RecordSet &s) { s.post(); },
         {"state Edit>Browse", "changed 0 -1", "data -1"}},
        {"insert",
         [](RecordSet &s) {
             // The cursor stands on row 1 when the insert comes, and the new record takes that
             // row, ahead of the old one: hence "inserted 1" rather than 2.
             s.open();
             s.next();
         },
         [](RecordSet &s) { s.insert(); },
         {"state Browse>Insert", "about to insert 1", "inserted 1", "data -1"}},
        {"cancel of an insert",
         [](RecordSet &s) {
             // After the opening the cursor is on row 0, so the new record goes there and the
             // cancel has to take row 0 out again.
             s.open();
             s.insert();
         },
         [](RecordSet &s) { s.cancel(); },
         {"state Insert>Browse", "about to remove 0", "removed 0", "data -1"}},
        {"delete while editing",
         [](RecordSet &s) {
             // Deleting leaves the edit first: the state notice comes before the removal, and no
             // "changed" notice is sent for the abandoned edit.
             s.open();
             s.edit();
         },
         [](RecordSet &s) { s.deleteRecord(); },
         {"state Edit>Browse", "about to remove 0", "removed 0", "data -1"}},
        {"re-read",
         [](RecordSet &s) { s.open(); },
         [](RecordSet &s) { s.refresh(); },
         {"about to reset", "reset", "data -1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto set = makeSet("S", 2);
        c.prepare(*set);
        // The source is attached after the preparation and so has to take over a set that may
        // already be open or in Edit; the last check of the loop compares the two states.
        DataSource source(set.get());
        NoticeLog log(source);
        c.act(*set);
        EXPECT_EQ(log.entries, c.expected);
        EXPECT_EQ(source.state(), set->state());
    }
}

TEST(DataSource, RePointingResetsTheViews)
{
    auto header = makeSet("H", 2);
    auto result = makeSet("Q", 1);
    header->open();
    DataSource source(header.get());
    NoticeLog log(source);

    // Here the state notice follows the finished reset, whereas closing a set puts it between the
    // two reset notices. No "data -1" comes, as the new set is closed.
    source.setRecordSet(result.get()); // closed
    EXPECT_EQ(log.entries, QStringList({"about to reset", "reset", "state Browse>Closed"}));
    result->open();
    log.entries.clear();
    // Both sets are in Browse by now, so the state does not change and "data -1" comes in place of
    // a state notice.
    source.setRecordSet(header.get());
    EXPECT_EQ(log.entries, QStringList({"about to reset", "reset", "data -1"}));
    EXPECT_EQ(source.recordSet(), header.get());

    // The set left behind no longer reaches the views.
    log.entries.clear();
    result->next();
    EXPECT_TRUE(log.entries.isEmpty());
}

TEST(DataSource, ForgetsASetThatIsDestroyed)
{
    auto set = makeSet("S", 1);
    set->open();
    DataSource source(set.get());
    NoticeLog log(source);
    // The source outlives its set here. It has to drop its pointer and send the views the same
    // notices as if it had been pointed to a closed set.
    set.reset();
    EXPECT_EQ(source.recordSet(), nullptr);
    EXPECT_EQ(source.state(), RecordSetState::Closed);
    EXPECT_EQ(log.entries, QStringList({"about to reset", "reset", "state Browse>Closed"}));
}

TEST(DataSource, IsSilentWhileItsSetIsSuspended)
{
    auto set = makeSet("S", 3);
    set->open();
    DataSource source(set.get());
    NoticeLog log(source);
    // The operations still take effect on the set while it is suspended; just their notices are
    // held back. Resuming makes up for them with one reset, and since the post has brought the set
    // back to Browse, no state notice is due.
    set->suspendDisplay();
    set->next();
    set->edit();
    set->setValue("NAME", "x");
    set->post();
    EXPECT_TRUE(log.entries.isEmpty());
    set->resumeDisplay();
    EXPECT_EQ(log.entries, QStringList({"about to reset", "reset", "data -1"}));
}

} // namespace
} // namespace redeem::data
