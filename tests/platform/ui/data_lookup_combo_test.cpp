// A combo box whose list comes from a lookup record set: the list, picking
// and typing codes, and the hook before the list drops down.

#include "platform/data/record_set_error.h"
#include "platform/ui/data_lookup_combo.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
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

FieldDef field(const QString &name)
{
    return data::fieldDef(name, FieldKind::Text);
}

std::unique_ptr<RecordSet> makeSet(const QString &name, const QList<FieldDef> &fields,
                                   const QList<QList<QVariant>> &rows)
{
    auto set = std::make_unique<RecordSet>(name, fields);
    set->setProvider([fields, rows](const ProviderCommand &) { return RecordTable{fields, rows}; });
    return set;
}

// A document "H" choosing its department from the lookup "D"; department "X9" is refused.
class LookupComboTest : public testing::Test {
  protected:
    void SetUp() override
    {
        failures.clear();
        header = makeSet("H", {field("ID"), field("DEP_NO")}, {{"1", "D02"}, {"2", "D01"}});
        departments = makeSet("D", {field("DEP_NAME"), field("DEP_NO"), field("DEP_ENAME")},
                              {{"Sales", "D01", "s"}, {"Stores", "D02", "t"}, {"Refused", "X9", "r"}});
        header->setValidator("DEP_NO", [](RecordSet &s) {
            if (s.asString("DEP_NO") == "X9")
                throw data::RecordSetError(s.name(), "no such department");
        });
        header->open();
        departments->open();
        headerSource = std::make_unique<DataSource>(header.get());
        lookupSource = std::make_unique<DataSource>(departments.get());
        combo = std::make_unique<DataLookupCombo>(headerSource.get(), "DEP_NO", lookupSource.get(), "dep_no");
        combo->link().setCommandRunner([this](const std::function<void()> &command) {
            try {
                command();
                return true;
            } catch (const Error &e) {
                failures << e.message();
            }
            return false;
        });
    }

    QTableView *list() const { return static_cast<QTableView *>(combo->view()); }

    std::unique_ptr<RecordSet> header;
    std::unique_ptr<RecordSet> departments;
    std::unique_ptr<DataSource> headerSource;
    std::unique_ptr<DataSource> lookupSource;
    std::unique_ptr<DataLookupCombo> combo;
    QStringList failures;
};

TEST_F(LookupComboTest, ShowsTheFieldAndOpensTheListOnItsRow)
{
    EXPECT_EQ(combo->currentText(), "D02");
    EXPECT_EQ(combo->currentIndex(), 1);
    header->next();
    EXPECT_EQ(combo->currentText(), "D01");
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(LookupComboTest, ListsTheChosenColumnsInTheirOrderAndWidths)
{
    combo->setListColumns({{"DEP_NO", 10}, {"DEP_NAME", 20}});
    const QHeaderView *columns = list()->horizontalHeader();
    EXPECT_TRUE(list()->isColumnHidden(2));
    EXPECT_EQ(columns->logicalIndex(0), 1); // DEP_NO first
    EXPECT_EQ(columns->logicalIndex(1), 0);
    const int character = combo->fontMetrics().averageCharWidth();
    EXPECT_EQ(list()->columnWidth(1), 10 * character + 6);
    EXPECT_EQ(list()->columnWidth(0), 20 * character + 6);
    EXPECT_FALSE(list()->showGrid());
    EXPECT_TRUE(columns->isHidden());
}

TEST_F(LookupComboTest, PickingARowAssignsItsKey)
{
    struct Case {
        int row;
        const char *stored;
        const char *shown;
        QStringList failures;
    };
    const Case cases[] = {
        {0, "D01", "D01", {}},
        {2, "D02", "D02", {"H: no such department"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        SetUp();
        emit combo->activated(c.row);
        EXPECT_EQ(header->state(), RecordSetState::Edit);
        EXPECT_EQ(header->asString("DEP_NO"), c.stored);
        EXPECT_EQ(combo->currentText(), c.shown);
        EXPECT_EQ(failures, c.failures);
    }
}

TEST_F(LookupComboTest, ACodeTypedInIsAssignedAsTyped)
{
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "D77");
    EXPECT_EQ(header->state(), RecordSetState::Edit);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(header->asString("DEP_NO"), "D77");
    EXPECT_EQ(header->changeCount(), 0);
}

TEST_F(LookupComboTest, TheHookBeforeDroppingDownMayOpenTheListOrKeepItShut)
{
    departments->close();
    EXPECT_EQ(combo->count(), 0);
    combo->setBeforeDropDown([this] {
        if (!departments->isOpen())
            departments->open();
    });
    combo->showPopup();
    EXPECT_EQ(combo->count(), 3);
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(combo->currentText(), "D02"); // the reopened list does not change the field's text
    combo->hidePopup();

    combo->setBeforeDropDown([] { throw Error("no list today"); });
    combo->showPopup();
    EXPECT_FALSE(list()->isVisible());
    EXPECT_EQ(failures, QStringList{"no list today"});
}

TEST_F(LookupComboTest, ASetThatMayNotChangeIgnoresPicks)
{
    header->setReadOnly(true);
    emit combo->activated(0);
    EXPECT_EQ(header->state(), RecordSetState::Browse);
    EXPECT_EQ(header->asString("DEP_NO"), "D02");
    EXPECT_EQ(combo->currentText(), "D02");
    EXPECT_TRUE(failures.isEmpty());
}

} // namespace
} // namespace redeem::ui
