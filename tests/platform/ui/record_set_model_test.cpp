// The table model over a data source: shape, texts, the current row, edits,
// and Qt's own model checks while the set changes.

#include "platform/data/record_set_error.h"
#include "platform/ui/record_set_model.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

namespace redeem::ui {
namespace {

using data::CalculatedRecord;
using data::DataSource;
using data::FieldDef;
using data::FieldKind;
using data::ProviderCommand;
using data::RecordSet;
using data::RecordSetState;
using data::RecordTable;

// Puts a table model over record sets built in memory and checks it from both sides: changes to
// the set must appear as rows, texts and signals, and edits or row changes asked of the model must
// reach the set. Two kinds of set are used, one with fixed fields and one that gets its fields
// from the provider at each open, so that chosen columns can be tested while no fields exist.
// Errors from the model's commands are collected by a runner, and the tests read them beside the
// returned false.
FieldDef field(const QString &name, FieldKind kind, const QString &label = {})
{
    FieldDef def = data::fieldDef(name, kind);
    def.label = label;
    return def;
}

// The model's columns skip HIDDEN, so they run ID 0, AMOUNT 1, RECID 2, NOTE 3, while the field
// numbers are 0, 1, 3 and 4. The flags below are set by position, so reordering the list means
// changing them too.
QList<FieldDef> lineFields()
{
    QList<FieldDef> fields{field("ID", FieldKind::Text, "編號"), field("AMOUNT", FieldKind::Float, "金額"),
                           field("HIDDEN", FieldKind::Text), field("RECID", FieldKind::Integer, "序"),
                           field("NOTE", FieldKind::Text)};
    fields[2].visible = false;
    fields[3].calculated = true;
    return fields;
}

// An open set of lines A, B, C... with amounts 1500, 0.5, 3, ... numbered by RECID.
std::unique_ptr<RecordSet> lineSet(int count)
{
    auto set = std::make_unique<RecordSet>("S", lineFields());
    // RECID is left out of what the provider delivers, because the calculation handler fills it.
    const QList<FieldDef> columns{field("ID", FieldKind::Text), field("AMOUNT", FieldKind::Float),
                                  field("HIDDEN", FieldKind::Text), field("NOTE", FieldKind::Text)};
    // There are five amounts, so count must not exceed 5; a larger one would read past the array.
    const double amounts[] = {1500, 0.5, 3, 4, 5};
    QList<QList<QVariant>> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QString(QChar(u'A' + i)), amounts[i], "h", QVariant()});
    set->setProvider([columns, rows](const ProviderCommand &) { return RecordTable{columns, rows}; });
    // Installed before the set opens, so the records read by open are numbered as well. The value
    // comes from the record's position and changes when earlier records go.
    set->handlers().onCalcFields = [](CalculatedRecord &r) { r.setValue("RECID", r.recordNumber()); };
    set->open();
    return set;
}

// Collects what a command from a view raised, as the window's guard would show it.
struct FailureLog {
    QStringList entries;
    CommandRunner runner()
    {
        // The runner refers to this log, so the log must still exist whenever the model runs a
        // command through it.
        return [this](const std::function<void()> &command) {
            try {
                command();
                return true;
            } catch (const SilentAbort &) {
                // A silent abort gets a fixed text, so a test can tell it from an error that
                // carries a message.
                entries << "silent abort";
            } catch (const Error &e) {
                entries << e.message();
            }
            return false;
        };
    }
};

// Qt's model checks report through warnings; collect them.
QStringList *modelTestWarnings = nullptr;
// Qt takes a plain function here, with no room for a context, so the target list is a global that
// stays null outside the test using it. Everything but debug output is collected.
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && modelTestWarnings)
        *modelTestWarnings << message;
}

QString text(const QAbstractItemModel &model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role).toString();
}

TEST(RecordSetModel, PassesQtsModelChecksWhileTheSetChanges)
{
    auto set = lineSet(3);
    auto other = lineSet(2);
    DataSource source(set.get());
    RecordSetModel model(&source);
    QStringList warnings;
    // Set up before the tester is made, since its constructor already runs checks whose warnings
    // should be caught.
    modelTestWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    // Warning mode makes a failed check a logged message instead of ending the program, so the
    // remaining steps still run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);

    // Each step starts from what the one before left. Three records become 4 with the insert, are
    // 4 again after the cancelled append, and fall to 3 with the delete; the destroyed set has to
    // come last.
    const std::pair<const char *, std::function<void()>> steps[] = {
        {"next", [&] { set->next(); }},
        {"insert", [&] { set->insert(); }},
        {"assign", [&] { set->setValue("ID", "N"); }},
        {"post", [&] { set->post(); }},
        {"append", [&] { set->append(); }},
        {"cancel", [&] { set->cancel(); }},
        {"delete", [&] { set->deleteRecord(); }},
        {"last", [&] { set->last(); }},
        {"suspended walk",
         [&] {
             // One record goes and one is added, so the count ends where it began although the
             // rows differ. A model that compared counts alone would miss the change.
             set->suspendDisplay();
             set->first();
             set->deleteRecord();
             set->append();
             set->post();
             set->resumeDisplay();
         }},
        {"empty", [&] { set->removeAll(); }},
        {"close", [&] { set->close(); }},
        {"open", [&] { set->open(); }},
        {"re-read", [&] { set->refresh(); }},
        {"re-point", [&] { source.setRecordSet(other.get()); }},
        {"destroy the bound set", [&] { other.reset(); }},
    };
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        // Read again after each step, because the source moves to another set and finally has
        // none; the model must then give 0 rows and current row -1. Record numbers start at 1,
        // rows at 0.
        const RecordSet *bound = source.recordSet();
        EXPECT_EQ(model.rowCount(), bound ? bound->recordCount() : 0);
        EXPECT_EQ(model.currentRow(), bound ? bound->recordNumber() - 1 : -1);
    }
    // Both are undone before warnings goes out of scope, or a later message would be added to a
    // list that no longer exists.
    qInstallMessageHandler(previous);
    modelTestWarnings = nullptr;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST(RecordSetModel, ShowsVisibleFieldsUnderTheirLabels)
{
    auto set = lineSet(2);
    DataSource source(set.get());
    RecordSetModel model(&source);
    ASSERT_EQ(model.columnCount(), 4);
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles << model.headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(titles, QStringList({"編號", "金額", "序", "NOTE"}));
    // Column 2 is RECID, found by a name in another letter case. It is field 3 of the set, because
    // the hidden field before it takes no column.
    EXPECT_EQ(model.columnOfField("recid"), 2);
    EXPECT_EQ(model.columnOfField("HIDDEN"), -1);
    EXPECT_EQ(model.fieldOfColumn(2), 3);

    EXPECT_EQ(text(model, 0, 1), "1500");
    EXPECT_EQ(text(model, 1, 1), "0.5");
    EXPECT_EQ(text(model, 1, 2), "2");
    EXPECT_EQ(text(model, 1, 3), "");
    // The mask leaves just the right-align bit, so the test does not depend on any vertical
    // alignment given with it.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::Alignment());
}

TEST(RecordSetModel, ShowsAmountsInPlainDecimalsAndEditsThemAsHeld)
{
    auto set = lineSet(2);
    DataSource source(set.get());
    RecordSetModel model(&source);
    set->edit();
    set->setValue("AMOUNT", 1e20);
    set->post();
    EXPECT_EQ(text(model, 0, 1), "100000000000000000000");
    // The edit text differs from the display text on purpose: the editor gets the short form of
    // the number.
    EXPECT_EQ(text(model, 0, 1, Qt::EditRole), "1E20");
}

// The fields of a set that takes them from its provider at each open: none while closed.
std::unique_ptr<RecordSet> setTakingItsFields()
{
    // No fields are passed, so until the first open the set has none and a model over it has no
    // columns.
    auto set = std::make_unique<RecordSet>("P");
    const QList<FieldDef> columns{field("ID", FieldKind::Text, "編號"), field("AMOUNT", FieldKind::Float),
                                  field("HIDDEN", FieldKind::Text), field("NOTE", FieldKind::Text, "備忘")};
    set->setProvider([columns](const ProviderCommand &) {
        // A captured value is constant inside the lambda, so the visibility flag is changed on a
        // copy.
        QList<FieldDef> fields = columns;
        fields[2].visible = false;
        return RecordTable{fields, {{"A", 0.5, "h", "n"}}};
    });
    return set;
}

QStringList titles(const QAbstractItemModel &model)
{
    QStringList result;
    for (int column = 0; column < model.columnCount(); ++column)
        result << model.headerData(column, Qt::Horizontal).toString();
    return result;
}

TEST(RecordSetModel, ShowsTheChosenColumnsInTheirOrderAcrossReopens)
{
    auto set = setTakingItsFields();
    DataSource source(set.get());
    RecordSetModel model(&source);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // The list mixes letter cases, an unknown name, a repeated one and a hidden field. The unknown
    // name and the repeat are dropped, while HIDDEN is shown because it was asked for, which
    // leaves note 0, HIDDEN 1 and id 2.
    model.setColumns({"note", "HIDDEN", "MISSING", "id", "Id"});
    EXPECT_EQ(resets.size(), 1);
    // The choice is remembered although no field exists yet; the columns appear when the set
    // opens.
    EXPECT_EQ(model.columnCount(), 0);

    for (const char *step : {"open", "reopen"}) {
        SCOPED_TRACE(step);
        // In the first round this closes a set that was not open, which must be harmless.
        set->close();
        set->open();
        EXPECT_EQ(titles(model), QStringList({"備忘", "HIDDEN", "編號"}));
        EXPECT_EQ(text(model, 0, 0), "n");
        EXPECT_EQ(text(model, 0, 2), "A");
        EXPECT_EQ(model.columnOfField("Id"), 2);
        EXPECT_EQ(model.columnOfField("AMOUNT"), -1);
        EXPECT_EQ(model.fieldOfColumn(0), 3);
    }

    // An empty choice returns to the visible fields in the set's own order, so HIDDEN goes again
    // and AMOUNT comes back.
    model.setColumns({});
    EXPECT_EQ(titles(model), QStringList({"編號", "AMOUNT", "備忘"}));
}

// The column titles and the first row's cells of a grid as a screen reader reads them.
QStringList readByScreenReader(QTableView &view)
{
    // The offscreen platform has no accessibility bridge, so views send no
    // change notices and Qt's cached interface of the grid would keep cells
    // from before a reset; a screen reader reads a reset table afresh, as
    // this reading does.
    if (QAccessibleInterface *cached = QAccessible::queryAccessibleInterface(&view))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(&view);
    QAccessibleTableInterface *table = grid ? grid->tableInterface() : nullptr;
    if (!table)
        return {"no accessible table"};
    QStringList read;
    // Row 0 is read without a check, so the model under the view needs at least one record.
    for (int column = 0; column < table->columnCount(); ++column)
        read << table->columnDescription(column) + ": " + table->cellAt(0, column)->text(QAccessible::Name);
    return read;
}

TEST(RecordSetModel, AScreenReaderReadsTheChosenColumnsInTheirOrder)
{
    auto set = setTakingItsFields();
    set->open();
    DataSource source(set.get());
    RecordSetModel model(&source);
    QTableView view;
    view.setModel(&model);
    view.show();
    EXPECT_EQ(readByScreenReader(view), QStringList({"編號: A", "AMOUNT: 0.5", "備忘: n"}));

    model.setColumns({"NOTE", "ID"});
    EXPECT_EQ(readByScreenReader(view), QStringList({"備忘: n", "編號: A"}));
    // The provider delivers the fields anew here, and the chosen order has to survive that.
    set->close();
    set->open();
    EXPECT_EQ(readByScreenReader(view), QStringList({"備忘: n", "編號: A"}));
}

TEST(RecordSetModel, RenumbersTheRowsAfterADeletedOne)
{
    auto set = lineSet(3);
    DataSource source(set.get());
    RecordSetModel model(&source);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The cursor is on the first record, so the lines numbered 2 and 3 move up and become 1 and 2.
    // Both remaining rows need a change notice, or a view would keep showing the old numbers.
    set->deleteRecord();
    // Stops the test here if nothing was sent, since taking the last entry of an empty list is not
    // allowed.
    ASSERT_FALSE(changed.isEmpty());
    const QModelIndex topLeft = changed.last().at(0).toModelIndex();
    const QModelIndex bottomRight = changed.last().at(1).toModelIndex();
    EXPECT_EQ(topLeft.row(), 0);
    EXPECT_EQ(bottomRight.row(), 1);
    EXPECT_EQ(text(model, 0, 2), "1");
    EXPECT_EQ(text(model, 1, 2), "2");
}

TEST(RecordSetModel, KeepsTheCurrentRowWithTheCursor)
{
    auto set = lineSet(3);
    int scrolls = 0;
    // Installed after the set was opened, so the scroll counts below start from zero.
    set->handlers().afterScroll = [&scrolls](RecordSet &) { ++scrolls; };
    DataSource source(set.get());
    RecordSetModel model(&source);
    QList<int> rows;
    QObject::connect(&model, &RecordSetModel::currentRowChanged, [&rows](int row) { rows << row; });

    set->last();
    set->append();
    set->cancel();
    set->insert(); // at the cursor: the row stays
    set->cancel();
    // last gives 2, append 3 and its cancel 2. The insert and its cancel stay on row 2 and so send
    // nothing.
    EXPECT_EQ(rows, QList<int>({2, 3, 2}));

    EXPECT_TRUE(model.setCurrentRow(0));
    EXPECT_EQ(set->recordNumber(), 1);
    // Five scrolls come from the calls above, one for each, and the sixth from setCurrentRow.
    EXPECT_EQ(scrolls, 6);
    EXPECT_TRUE(model.setCurrentRow(0)); // already there
    EXPECT_EQ(scrolls, 6);
}

TEST(RecordSetModel, SendsTheViewBackWhenTheCursorCannotMove)
{
    auto set = lineSet(3);
    // Leaving a changed record posts it first, so refusing the post keeps the cursor where it is.
    set->handlers().beforePost = [](RecordSet &) { throw SilentAbort(); };
    set->edit();
    set->setValue("NOTE", "changed");
    DataSource source(set.get());
    RecordSetModel model(&source);
    FailureLog failures;
    model.setCommandRunner(failures.runner());
    QList<int> rows;
    QObject::connect(&model, &RecordSetModel::currentRowChanged, [&rows](int row) { rows << row; });

    EXPECT_FALSE(model.setCurrentRow(2));
    EXPECT_EQ(failures.entries, QStringList{"silent abort"});
    // The signal repeats row 0 although the cursor did not move, so that a view which has already
    // gone to row 2 is sent back.
    EXPECT_EQ(rows, QList<int>{0});
    EXPECT_EQ(set->state(), RecordSetState::Edit);
}

TEST(RecordSetModel, FollowsAndLeadsAViewsSelection)
{
    auto set = lineSet(3);
    DataSource source(set.get());
    RecordSetModel model(&source);
    QItemSelectionModel selection(&model);
    model.followCursor(&selection);
    EXPECT_EQ(selection.currentIndex().row(), 0);

    set->next();
    EXPECT_EQ(selection.currentIndex().row(), 1);
    // The other direction: selecting a cell in row 2 moves the set's cursor to record 3.
    selection.setCurrentIndex(model.index(2, 1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(set->recordNumber(), 3);
    set->close();
    set->open();
    EXPECT_EQ(selection.currentIndex().row(), 0);
}

TEST(RecordSetModel, EditsGoThroughTheRecordSet)
{
    auto set = lineSet(3);
    set->setValidator("NOTE", [](RecordSet &s) {
        if (s.asString("NOTE") == "bad")
            throw data::RecordSetError(s.name(), "no bad notes");
    });
    DataSource source(set.get());
    RecordSetModel model(&source);
    FailureLog failures;
    model.setCommandRunner(failures.runner());
    const QModelIndex note = model.index(1, 3);

    EXPECT_TRUE(model.flags(note) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(1, 2)) & Qt::ItemIsEditable); // calculated

    // The cursor starts on record 1, so setData must first move it to the row being edited and
    // start an edit. The refusal undoes the value, while the move and the edit stay.
    EXPECT_FALSE(model.setData(note, "bad"));
    EXPECT_EQ(failures.entries, QStringList{"S: no bad notes"});
    EXPECT_EQ(set->recordNumber(), 2);
    EXPECT_EQ(set->state(), RecordSetState::Edit);
    EXPECT_EQ(text(model, 1, 3), "");

    EXPECT_TRUE(model.setData(note, "good"));
    EXPECT_EQ(text(model, 1, 3), "good");
    EXPECT_TRUE(set->isModified());

    // The text fails while being converted to a number, and the set's own message reaches the log.
    EXPECT_FALSE(model.setData(model.index(1, 1), "abc"));
    EXPECT_EQ(failures.entries.last(), "S: 'abc' is not a valid floating point value");

    // Ends the edit in progress first, so the flag is then tested on a set that is merely
    // browsing.
    set->cancel();
    set->setReadOnly(true);
    EXPECT_FALSE(model.flags(note) & Qt::ItemIsEditable);
}

} // namespace
} // namespace redeem::ui
