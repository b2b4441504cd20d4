// The data-aware buttons of the command bar: which are enabled in which
// situation of the bound record set, and what their clicks do.

#include "base_window_fixture.h"

#include <functional>

namespace redeem::framework::test {
namespace {

using data::RecordSet;
using data::RecordSetState;

// Puts the bound record set into a situation through its own calls, then checks the buttons
// against it: their enabled flags as a ten-digit string, or the effect of a click on the set, the
// window and the recorded boxes. The tests run in a shown window whose set holds documents D1 to
// D3 unless a case asks for another count. The order of this array is the order of the digits in
// each Situation and of the names in the failure message, so the three must change together.
const char *const dataButtonNames[] = {"dbSBtnNew1",   "dbSBtnDelete1", "dbSBtnEdit",  "dbSBtnSave",
                                       "dbSBtnCancel", "dbSBtnRefresh", "dbSBtnFirst", "dbSBtnPrior",
                                       "dbSBtnNext",   "dbSBtnLast"};

// The name also becomes the suffix of the generated test name, so it must be unique and made of
// letters, digits or underscores.
struct Situation {
    const char *name;
    int records;
    std::function<void(TestWindow &, RecordSet &)> arrange;
    // One digit per button in the order of `dataButtonNames`: 1 enabled.
    const char *enabled;
};

void PrintTo(const Situation &situation, std::ostream *out)
{
    *out << situation.name;
}

class EnabledStateTest : public BaseWindowTest, public ::testing::WithParamInterface<Situation> {};

TEST_P(EnabledStateTest, FollowsTheBoundRecordSet)
{
    const Situation &situation = GetParam();
    openWindow({powerRow(testWindowName, {})}, situation.records);
    situation.arrange(*window, *set);

    QString enabled;
    for (const char *name : dataButtonNames)
        enabled += dataButton(name)->isEnabled() ? u'1' : u'0';
    EXPECT_EQ(enabled, QString::fromLatin1(situation.enabled))
        << "New Delete Edit Save Cancel Refresh First Prior Next Last";
}

// JustOpened reads 1110010011: New, Delete, Edit, Refresh, Next and Last are on, while Save and
// Cancel wait for an edit and First and Prior for a move. An empty set keeps New and Refresh. With
// one record, next() has nowhere to go but still swaps the two ends: First and Prior go on, Next
// and Last go off.
INSTANTIATE_TEST_SUITE_P(
    Situations, EnabledStateTest,
    ::testing::Values(
        Situation{"JustOpened", 3, [](TestWindow &, RecordSet &) {}, "1110010011"},
        Situation{"AfterOneMoveForward", 3, [](TestWindow &, RecordSet &s) { s.next(); }, "1110011111"},
        Situation{"AtTheEnd", 3, [](TestWindow &, RecordSet &s) { s.last(); }, "1110011100"},
        Situation{"StepPastTheLastRecord", 1, [](TestWindow &, RecordSet &s) { s.next(); }, "1110011100"},
        Situation{"Empty", 0, [](TestWindow &, RecordSet &) {}, "1000010000"},
        Situation{"Editing", 3, [](TestWindow &, RecordSet &s) { s.edit(); }, "0001100000"},
        Situation{"Inserting", 3, [](TestWindow &, RecordSet &s) { s.insert(); }, "0001100000"},
        Situation{"InsertingIntoAnEmptySet", 0, [](TestWindow &, RecordSet &s) { s.insert(); }, "0001100000"},
        Situation{"ReadOnly", 3,
                  [](TestWindow &, RecordSet &s) {
                      // The set is moved to D2 so that the four navigation buttons are on as well.
                      // Compared with AfterOneMoveForward, read-only then takes away New, Delete
                      // and Edit: 1110011111 becomes 0000011111.
                      s.setReadOnly(true);
                      s.next();
                  },
                  "0000011111"},
        Situation{"Closed", 3, [](TestWindow &, RecordSet &s) { s.close(); }, "0000000000"},
        Situation{"NoRecordSetBound", 3,
                  [](TestWindow &w, RecordSet &) { w.DataSource1->setRecordSet(nullptr); }, "0000000000"}),
    [](const ::testing::TestParamInfo<Situation> &info) { return info.param.name; });

// Ways of arriving on the first record that leave the begin flag clear.
struct ArrivalOnFirst {
    const char *name;
    std::function<void(RecordSet &)> arrive;
};

class PriorOnFirstRecordTest : public BaseWindowTest, public ::testing::WithParamInterface<ArrivalOnFirst> {};

// First and Prior follow the set's begin flag, not its record number. The press on record 1 moves
// nothing but sets the flag, which turns both buttons off without a notice or an error.
TEST_P(PriorOnFirstRecordTest, StaysEnabledUntilPressedOnceMore)
{
    openWindow({powerRow(testWindowName, {})});
    GetParam().arrive(*set);
    ASSERT_EQ(set->recordNumber(), 1);
    EXPECT_TRUE(dataButton("dbSBtnFirst")->isEnabled());
    EXPECT_TRUE(dataButton("dbSBtnPrior")->isEnabled());

    QTest::mouseClick(dataButton("dbSBtnPrior"), Qt::LeftButton);

    EXPECT_EQ(set->recordNumber(), 1);
    EXPECT_FALSE(dataButton("dbSBtnFirst")->isEnabled());
    EXPECT_FALSE(dataButton("dbSBtnPrior")->isEnabled());
    EXPECT_TRUE(dataButton("dbSBtnNext")->isEnabled());
    EXPECT_TRUE(boxes.notices.isEmpty());
    EXPECT_TRUE(boxes.errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, PriorOnFirstRecordTest,
    ::testing::Values(ArrivalOnFirst{"PriorFromTheSecond",
                                     [](RecordSet &s) {
                                         // Moving back from 2 to 1 reaches the first record
                                         // without trying to go past it, so the begin flag stays
                                         // clear.
                                         s.next();
                                         s.prior();
                                     }},
                      ArrivalOnFirst{"SaveOnTheFirst",
                                     [](RecordSet &s) {
                                         s.edit();
                                         s.setValue("NOTE", "saved");
                                         s.post();
                                     }},
                      ArrivalOnFirst{"RereadOnTheFirst", [](RecordSet &s) { s.refresh(); }}),
    [](const ::testing::TestParamInfo<ArrivalOnFirst> &info) { return info.param.name; });

TEST_F(BaseWindowTest, PriorFromTheSecondRecordPressedWithTheMouseReachesTheFirst)
{
    openWindow({powerRow(testWindowName, {})});
    QTest::mouseClick(dataButton("dbSBtnNext"), Qt::LeftButton);
    ASSERT_EQ(set->recordNumber(), 2);

    QTest::mouseClick(dataButton("dbSBtnPrior"), Qt::LeftButton);

    EXPECT_EQ(set->recordNumber(), 1);
    EXPECT_TRUE(dataButton("dbSBtnPrior")->isEnabled());
}

TEST_F(BaseWindowTest, CommandsWithoutARightWorkWithEveryRightRefused)
{
    const Rights none{0, 0, 0, 0, 0, 0, 0};
    openWindow({powerRow(testWindowName, none)});
    // Edits the set directly, since the Edit button would be stopped by the missing right.
    set->edit();
    set->setValue("NOTE", "typed");

    QTest::mouseClick(dataButton("dbSBtnCancel"), Qt::LeftButton);
    EXPECT_EQ(set->state(), RecordSetState::Browse);
    EXPECT_EQ(set->asString("NOTE"), "note 1");

    QTest::mouseClick(dataButton("dbSBtnRefresh"), Qt::LeftButton);
    QTest::mouseClick(button("SpeedButtonN"), Qt::LeftButton);

    EXPECT_TRUE(boxes.notices.isEmpty());
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->formCloseCount, 1);
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

// A posted change stays in the set as a pending update. Reading the data again would lose it, so
// the set refuses; the refusal arrives as one recorded error and the value stays.
TEST_F(BaseWindowTest, RereadIsRefusedByTheSetOnceItHoldsChanges)
{
    openWindow({powerRow(testWindowName, {})});
    set->edit();
    set->setValue("NOTE", "saved");
    set->post();

    QTest::mouseClick(dataButton("dbSBtnRefresh"), Qt::LeftButton);

    EXPECT_EQ(boxes.errors, QStringList{"CDS_Test: Must apply updates before refreshing data"});
    EXPECT_EQ(set->asString("NOTE"), "saved");
}

TEST_F(BaseWindowTest, AClickDoesNothingWithoutAnOpenRecordSet)
{
    openWindow({powerRow(testWindowName, {})});
    set->close();

    // Calls runClick() directly, because the closed set has disabled the buttons and Qt gives a
    // disabled button no mouse clicks.
    dataButton("dbSBtnNew1")->runClick();
    dataButton("dbSBtnSave")->runClick();

    EXPECT_EQ(set->state(), RecordSetState::Closed);
    EXPECT_TRUE(boxes.errors.isEmpty());
}

} // namespace
} // namespace redeem::framework::test
