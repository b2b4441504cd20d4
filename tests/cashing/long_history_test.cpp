// The window over a history of a few thousand documents: it opens on the
// first documents and takes the others as the clerk goes to them, and what
// the clerk sees is what a window holding every stored header showed.

#include "redeem_window_fixture.h"
#include "search_commands.h"
#include "window_controls.h"

#include <QToolButton>

namespace redeem::cashing {
namespace {

// Drives the window through a history of 3003 stored headers by buttons, search, single steps and
// a refresh. LongHistory fills the tables and keeps the headers in number order in `stored`; the
// tests compare shown(), read from the window's record sets, with expected(), built from `stored`
// by position. That list is taken before the window is created, so a test that changes the table
// must call storedNow() again for the new state. Keep the count below 7919: SetUp multiplies by
// that number to scatter the documents.
constexpr int documents = 3000;

struct Stored {
    QString number;
    double amount = 0;
};

class LongHistory : public TFormRedeemTest {
  protected:
    void SetUp() override
    {
        TFormRedeemTest::SetUp();
        // Saved in no order of their numbers; each with one line.
        const QString numbers = QStringLiteral(
            "with recursive d (x) as (select 0 from rdb$database union all select x + 1 from d where x < 9), "
            "k (k) as (select a.x * 1000 + b.x * 100 + c.x * 10 + e.x from d a, d b, d c, d e) "
            "select '20261201' || lpad(mod(k * 7919, :n), 4, '0'), mod(k * 7919, :n) from k where k < :n");
        // k runs from 0 to 2999, and as 7919 shares no factor with 3000, k * 7919 mod 3000 gives
        // each of 0 to 2999 exactly once, in scattered order: k = 1 gives 1919, hence number
        // 202612011919 with amount 1919.
        execute(QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, TOTAL_AMOUNT) ") + numbers,
                {{"n", documents}});
        execute(QStringLiteral("insert into REDEEM_SUB (MASTERBILLID, AMOUNT) ") + numbers,
                {{"n", documents}});
        execute(QStringLiteral("update REDEEM_SUB set CHK_ID = 'N' || MASTERBILLID, CHECKED = 'T'"));
        // Numbers the module does not make, which a site's history may hold.
        for (const auto &[number, amount] :
             {std::pair{"20261201A001", -1.0}, {"2026120100123", -2.0}, {"202612010012345678", -3.0}})
            execute(QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE, TOTAL_AMOUNT) "
                                   "values (:m, '2026/12/01', :a)"),
                    {{"m", QString::fromLatin1(number)}, {"a", amount}});
        // Read last, so that the three odd numbers are included. Two of them sort between
        // 202612010012 and 202612010013, so a position in the list is not simply the last four
        // digits of a number.
        stored = storedNow();
    }

    // The stored headers in Firebird's order of their numbers.
    QList<Stored> storedNow() const
    {
        QList<Stored> found;
        const data::RecordTable rows = sql::Connection(database.params())
                                           .query(QStringLiteral("select MASTERBILLID, TOTAL_AMOUNT from "
                                                                 "REDEEM_MASTER order by MASTERBILLID"));
        for (const QList<QVariant> &row : rows.rows)
            found.append({row[0].toString(), row[1].toDouble()});
        return found;
    }

    // Gives for example `202612011919 1919 N202612011919`. A document without lines ends in the
    // blank after its amount, because an empty line set is not read.
    static QString shown(TFormRedeem &window)
    {
        data::RecordSet &master = window.recordSets().CDS_RedeemMaster();
        data::RecordSet &lines = window.recordSets().CDS_RedeemSub();
        return master.asString(QStringLiteral("MASTERBILLID")) + u' ' +
               master.asString(QStringLiteral("TOTAL_AMOUNT")) + u' ' +
               (lines.isEmpty() ? QString() : lines.asString(QStringLiteral("CHK_ID")));
    }

    // What the window showed on the stored document at `position`.
    QString expected(int position) const
    {
        const Stored &document = stored[position];
        // The amount doubles as the marker: generated documents have 0 to 2999 and one line each,
        // the three odd ones have negative amounts and no line. Zero must therefore count as
        // having a line.
        const bool hasLine = document.amount >= 0;
        return document.number + u' ' + QString::number(document.amount) + u' ' +
               (hasLine ? u'N' + document.number : QString());
    }

    QList<Stored> stored;
};

enum class Press { First, Prior, Next, Last };

const char *buttonOf(Press press)
{
    // There is no default case, so a compiler that checks switches can point out a Press added
    // without its button.
    switch (press) {
    case Press::First:
        return "dbSBtnFirst";
    case Press::Prior:
        return "dbSBtnPrior";
    case Press::Next:
        return "dbSBtnNext";
    case Press::Last:
        return "dbSBtnLast";
    }
    return "";
}

struct PressCase {
    const char *name;
    QList<std::pair<Press, int>> presses; // each pressed so many times
    int position;                         // -1: the last
    bool nextEnabled;
    bool priorEnabled;
};

// LongHistory already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring a second Test base.
class LongHistoryPresses : public LongHistory, public testing::WithParamInterface<PressCase> {};

TEST_P(LongHistoryPresses, TheButtonsLandWhereTheyLandedOnTheWholeHistory)
{
    const PressCase &c = GetParam();
    auto window = shownWindow();
    for (const auto &[press, times] : c.presses)
        for (int time = 0; time < times; ++time)
            control<QToolButton>(*window, buttonOf(press))->click();
    // The last position is worked out here because the cases are built before SetUp has stored
    // anything.
    const int position = c.position < 0 ? int(stored.size()) - 1 : c.position;
    EXPECT_EQ(shown(*window), expected(position));
    // Positions count from 0, record numbers from 1.
    EXPECT_EQ(window->recordSets().CDS_RedeemMaster().recordNumber(), position + 1);
    EXPECT_EQ(control<QToolButton>(*window, "dbSBtnNext")->isEnabled(), c.nextEnabled);
    EXPECT_EQ(control<QToolButton>(*window, "dbSBtnPrior")->isEnabled(), c.priorEnabled);
    EXPECT_EQ(boxes.errors, QStringList());
}

// LastThenBack goes from position 3002 back to 2999, which equals documents - 1 only because
// exactly three odd headers join the generated ones. PriorAtTheStart goes 0, 1, 2, 1, 0, and its
// third Prior must leave the window at 0.
INSTANTIATE_TEST_SUITE_P(
    Presses, LongHistoryPresses,
    testing::Values(
        PressCase{"Opening", {}, 0, true, false},
        PressCase{"NextPastTheFirstPage", {{Press::Next, 70}}, 70, true, true},
        PressCase{"LastAtOnce", {{Press::Last, 1}}, -1, false, true},
        PressCase{"LastThenBack", {{Press::Last, 1}, {Press::Prior, 3}}, int(documents) - 1, true, true},
        PressCase{"LastThenFirst", {{Press::Last, 1}, {Press::First, 1}}, 0, true, false},
        PressCase{"PriorAtTheStart", {{Press::Next, 2}, {Press::Prior, 3}}, 0, true, false}),
    [](const testing::TestParamInfo<PressCase> &info) { return std::string(info.param.name); });

TEST_F(LongHistory, StepByStepEveryDocumentShowsInNumberOrderWithItsHeaderAndLines)
{
    auto window = shownWindow();
    data::RecordSet &master = window->recordSets().CDS_RedeemMaster();
    QStringList walked;
    QStringList wanted;
    for (int position = 0; position < stored.size(); ++position) {
        walked << shown(*window);
        wanted << expected(position);
        master.next();
    }
    // The loop calls next() once on each header, so its final call steps off the last one and must
    // set the end flag.
    EXPECT_TRUE(master.isEof());
    EXPECT_EQ(walked, wanted);
    EXPECT_EQ(master.recordCount(), stored.size());
}

TEST_F(LongHistory, ASearchByNumberLandsDeepInTheHistoryRightAfterOpening)
{
    // createWindow neither shows the window nor lets its deferred work run, so the search starts
    // from a window that has only just been created.
    auto window = createWindow();
    const int position = 2500;
    search(*window, "N8", [&](TFrmgetdata &dialog) {
        find(dialog, 0, 0, stored[position].number);
        QTest::keyClick(control<QTableView>(dialog, "DBGrid1"), Qt::Key_Return);
    });
    EXPECT_EQ(shown(*window), expected(position));
    // One step back must reach the neighbour in number order, so landing on the found document
    // alone is not enough.
    control<QToolButton>(*window, "dbSBtnPrior")->click();
    EXPECT_EQ(shown(*window), expected(position - 1));
    EXPECT_EQ(boxes.errors, QStringList());
}

TEST_F(LongHistory, AnotherClerksDeleteAndNewDocumentsShowOnlyAfterARefresh)
{
    auto window = shownWindow();
    const int deleted = 2000;
    execute(QStringLiteral("delete from REDEEM_MASTER where MASTERBILLID = :m"),
            {{"m", stored[deleted].number}});
    // One number sorts before every stored one and the other after, so First or Last would land on
    // them if the window took them in early.
    for (const char *number : {"202611300001", "202612310001"})
        execute(QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE, TOTAL_AMOUNT) "
                               "values (:m, '2026/12/01', 7)"),
                {{"m", QString::fromLatin1(number)}});
    data::RecordSet &master = window->recordSets().CDS_RedeemMaster();

    // As stored when the window opened: the deleted header is still there,
    // its lines are read afresh; the new documents are not.
    control<QToolButton>(*window, "dbSBtnLast")->click();
    EXPECT_EQ(shown(*window), expected(int(stored.size()) - 1));
    EXPECT_EQ(master.recordCount(), stored.size());
    // An assertion, since the next check reads the record that locate moved to.
    ASSERT_TRUE(master.locate(QStringLiteral("MASTERBILLID"), stored[deleted].number));
    EXPECT_EQ(master.asString(QStringLiteral("TOTAL_AMOUNT")), QString::number(stored[deleted].amount));
    EXPECT_FALSE(master.locate(QStringLiteral("MASTERBILLID"), QStringLiteral("202612310001")));

    control<QToolButton>(*window, "dbSBtnRefresh")->click();
    // Read again after the changes: 3003 headers less one plus two make 3004, with 202612310001
    // last.
    const QList<Stored> now = storedNow();
    control<QToolButton>(*window, "dbSBtnFirst")->click();
    EXPECT_EQ(master.asString(QStringLiteral("MASTERBILLID")), QStringLiteral("202611300001"));
    control<QToolButton>(*window, "dbSBtnLast")->click();
    EXPECT_EQ(master.asString(QStringLiteral("MASTERBILLID")), now.last().number);
    EXPECT_EQ(master.recordCount(), now.size());
    EXPECT_FALSE(master.locate(QStringLiteral("MASTERBILLID"), stored[deleted].number));
    EXPECT_EQ(boxes.errors, QStringList());
}

} // namespace
} // namespace redeem::cashing
