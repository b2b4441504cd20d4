// The search dialog's remembered settings in "Search.ini", how each way of
// closing it answers, its keys, its disposal after the caller has read the
// row, and how a screen reader reads its controls.

#include "search_dialog_fixture.h"
#include "support/qt_printers.h"

#include <QAccessible>
#include <QDir>

namespace redeem::dialogs::test {
namespace {

// Drives the search dialog through its real widgets, then compares what it left in the settings
// file, the bound record set and the recorded message boxes. The settings tests seed the file,
// pass create() to run() with a callback that acts on the open dialog, and check the saved keys
// once run() has returned. The file and the static SavedFieldIndex() carry over to the next
// dialog. The dialog object also stays until the posted DeferredDelete events are sent, so tests
// that open several dialogs flush them in between.
struct CloseCase {
    const char *name;
    std::function<void(TFrmgetdata &)> close;
    bool accepted;
};

// The file starts with an OTHER section and no GOODS section. Each round must add GOODS with
// Combo=1, Radio=0 and the typed text, also when the dialog is cancelled, and must leave Combo=3
// under OTHER.
TEST_F(SearchDialogTest, EveryWayOfClosingWritesTheSettingsOfItsTableOnly)
{
    const auto click = [](const char *button) {
        return [button](TFrmgetdata &dialog) {
            QTest::mouseClick(control<QPushButton>(dialog, button), Qt::LeftButton);
        };
    };
    const auto press = [](const char *target, Qt::Key key) {
        return [target, key](TFrmgetdata &dialog) {
            QWidget *widget = control<QWidget>(dialog, target);
            widget->setFocus();
            QTest::keyClick(widget, key);
        };
    };
    const CloseCase cases[] = {
        {"確定&Y", click("BTCMDOK"), true},
        {"Enter in the grid", press("DBGrid1", Qt::Key_Return), true},
        {"取消&C", click("BDCMDNOT"), false},
        {"Escape in the field box", press("ComboBox1", Qt::Key_Escape), false},
        {"close box", [](TFrmgetdata &dialog) { dialog.close(); }, false},
    };
    for (const CloseCase &c : cases) {
        SCOPED_TRACE(c.name);
        writeSearchIni("[OTHER]\nCombo=3\nRadio=1\nEdit=kept\n");
        bool wasClosed = false;
        const bool accepted = run(create(), [&](TFrmgetdata &dialog) {
            choose(dialog, 1, 0, QStringLiteral("x'y 書"));
            c.close(dialog);
            // Read inside the callback, so it shows the effect of the closing action itself and
            // not of what run() does afterwards.
            wasClosed = !dialog.isVisible();
        });
        EXPECT_TRUE(wasClosed);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(savedKey("GOODS", "Combo"), "1");
        EXPECT_EQ(savedKey("GOODS", "Radio"), "0");
        EXPECT_EQ(savedKey("GOODS", "Edit"), QStringLiteral("x'y 書"));
        EXPECT_EQ(savedKey("OTHER", "Combo"), "3");
        EXPECT_EQ(savedKey("OTHER", "Edit"), "kept");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(boxes.errors, QStringList());
}

// The section is written as [goods] while the table is GOODS, so the two must match without regard
// to case. Reading OTHER by mistake would show in the field, the mode and the text.
TEST_F(SearchDialogTest, OpeningReadsTheSettingsOfItsTable)
{
    writeSearchIni("[OTHER]\nCombo=3\nRadio=2\nEdit=no\n[goods]\nCombo=1\nRadio=1\nEdit=Ap\n");
    run(create(), [&](TFrmgetdata &dialog) {
        EXPECT_EQ(control<QComboBox>(dialog, "ComboBox1")->currentText(), QStringLiteral("代號"));
        EXPECT_EQ(checkedMode(dialog), 1);
        EXPECT_EQ(control<QLineEdit>(dialog, "Edit1")->text(), QStringLiteral("Ap"));
        EXPECT_EQ(QApplication::focusWidget(), control<QComboBox>(dialog, "ComboBox1"));
    });
    EXPECT_EQ(TFrmgetdata::SavedFieldIndex(), 1);
}

TEST_F(SearchDialogTest, HandEditedValuesOutOfRangeAreClamped)
{
    struct Case {
        const char *radio;
        int mode;
    };
    // Values above 2 become 2 and values below -1 become -1, where -1 means that no mode is
    // checked. Text that is not a number counts as 0, so "abc" gives mode 0 and not -1.
    const Case cases[] = {{"7", 2}, {"3", 2}, {"-1", -1}, {"-9", -1}, {"abc", 0}, {"1", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radio);
        writeSearchIni("[GOODS]\nCombo=0\nRadio=" + QByteArray(c.radio) + "\n");
        // The recorded errors outlast a round, so without this the "-9" round would also count the
        // error of "-1".
        boxes.errors.clear();
        run(create(), [&](TFrmgetdata &dialog) {
            EXPECT_EQ(checkedMode(dialog), c.mode);
            clickSearch(dialog);
            // Without a mode there is no pattern to search with.
            EXPECT_EQ(dialog.SearchSource->recordSet() == goods.get(), c.mode < 0);
        });
        EXPECT_EQ(boxes.errors.size(), c.mode < 0 ? 1 : 0);
        // The corrected mode is saved, not the text from the file: "7" comes back as 2 and "abc"
        // as 0.
        EXPECT_EQ(savedKey("GOODS", "Radio"), QString::number(c.mode));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Unlike the mode, a field position is not moved to the nearest valid one: 99 selects nothing, and
// closing the dialog saves it as -1.
TEST_F(SearchDialogTest, AFieldPositionOutsideTheListLeavesTheBoxEmptyAndTheSearchAsksForAField)
{
    for (const char *combo : {"99", "4", "-1"}) {
        SCOPED_TRACE(combo);
        boxes.notices.clear();
        writeSearchIni("[GOODS]\nCombo=" + QByteArray(combo) + "\nRadio=2\nEdit=Ap\n");
        run(create(), [&](TFrmgetdata &dialog) {
            EXPECT_EQ(control<QComboBox>(dialog, "ComboBox1")->currentText(), QString());
            clickSearch(dialog);
            EXPECT_EQ(dialog.SearchSource->recordSet(), goods.get());
        });
        EXPECT_EQ(boxes.notices, QStringList({"請選擇查詢條件!"}));
        EXPECT_EQ(savedKey("GOODS", "Combo"), "-1");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The field position passes from one dialog to the next, even between tables. First, OTHER has
// Combo=3, but the last reading was for GOODS and gave 0, so OTHER opens at 0. Then OTHER is read
// last with Combo=2, so GOODS opens at 2.
TEST_F(SearchDialogTest, WithoutTheFileADialogStartsOnTheFieldTheLastReadingGave)
{
    writeSearchIni("[OTHER]\nCombo=3\n");
    run(create(QStringLiteral("GOODS")), [](TFrmgetdata &) {});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Removed after the dialog has closed, because closing writes the settings and would bring the
    // file back.
    ASSERT_TRUE(QFile::remove(searchIniPath()));

    run(create(QStringLiteral("OTHER")), [&](TFrmgetdata &dialog) {
        // The read gave GOODS's missing "Combo" its default, 0.
        EXPECT_EQ(control<QComboBox>(dialog, "ComboBox1")->currentIndex(), 0);
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    writeSearchIni("[OTHER]\nCombo=2\nRadio=0\n");
    run(create(QStringLiteral("OTHER")), [](TFrmgetdata &) {});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(QFile::remove(searchIniPath()));

    run(create(QStringLiteral("GOODS")), [&](TFrmgetdata &dialog) {
        EXPECT_EQ(control<QComboBox>(dialog, "ComboBox1")->currentIndex(), 2);
        // The mode does not carry over: the last reading had Radio=0, yet a dialog without a file
        // starts in mode 2.
        EXPECT_EQ(checkedMode(dialog), 2);
        EXPECT_EQ(control<QLineEdit>(dialog, "Edit1")->text(), QString());
    });
    EXPECT_EQ(TFrmgetdata::SavedFieldIndex(), 2);
}

TEST_F(SearchDialogTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheDialogStillCloses)
{
    // A directory with the file's name makes opening it for writing fail.
    ASSERT_TRUE(QDir(hostDirectory).mkdir(QStringLiteral("Search.ini")));
    bool wasClosed = false;
    const bool accepted = run(create(), [&](TFrmgetdata &dialog) {
        QTest::mouseClick(control<QPushButton>(dialog, "BTCMDOK"), Qt::LeftButton);
        wasClosed = !dialog.isVisible();
    });
    EXPECT_TRUE(wasClosed);
    EXPECT_TRUE(accepted);
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(boxes.errors.first().contains(QStringLiteral("Search.ini")))
        << boxes.errors.first().toStdString();
}

TEST_F(SearchDialogTest, TheCallerReadsTheAcceptedRowBeforeTheDialogIsDisposed)
{
    // The reference is valid until the DeferredDelete events are sent, so the row must be read
    // through it before then.
    TFrmgetdata &first = create();
    EXPECT_TRUE(run(first, [&](TFrmgetdata &dialog) {
        choose(dialog, 0, 0, QStringLiteral("Banana"));
        clickSearch(dialog);
        auto *grid = control<QTableView>(dialog, "DBGrid1");
        grid->setFocus();
        // Key_Enter is the keypad key, with a different code from the Key_Return of the main
        // keyboard; both must accept the row.
        QTest::keyClick(grid, Qt::Key_Enter);
    }));
    EXPECT_EQ(TFrmgetdata::Instance(), &first);
    EXPECT_EQ(first.SearchSource->recordSet()->asString(QStringLiteral("CODE")), QStringLiteral("G3"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFrmgetdata::Instance(), nullptr);
    // The result died with the dialog; the binding is left without a set.
    EXPECT_EQ(source.recordSet(), nullptr);

    // A later dialog starts not accepted.
    EXPECT_FALSE(run(create(), [](TFrmgetdata &) {}));
}

// Return in the field box moves on, where the same key in the grid accepts. Escape in the grid or
// the text edit does nothing, where in the field box it cancels.
TEST_F(SearchDialogTest, EnterInTheFieldBoxMovesToTheGridAndOtherKeysCloseNothing)
{
    run(create(), [&](TFrmgetdata &dialog) {
        auto *fields = control<QComboBox>(dialog, "ComboBox1");
        fields->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), control<QTableView>(dialog, "DBGrid1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        auto *text = control<QLineEdit>(dialog, "Edit1");
        text->setFocus();
        QTest::keyClick(text, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
    });
}

TEST_F(SearchDialogTest, AScreenReaderReadsEveryControlByItsCaption)
{
    run(create(), [&](TFrmgetdata &dialog) {
        choose(dialog, 0, 1, QStringLiteral("Ap"));
        clickSearch(dialog);
        QStringList names;
        std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
            for (int child = 0; child < node->childCount(); ++child) {
                QAccessibleInterface *inner = node->child(child);
                // Skipping a row or cell also skips everything below it, so record values cannot
                // pass for control names.
                if (!inner || inner->role() == QAccessible::Cell || inner->role() == QAccessible::Row)
                    continue;
                // The prefix keeps a column header apart from another node of the same name, such
                // as a field caption in the combo box's list.
                if (inner->role() == QAccessible::ColumnHeader)
                    names << QStringLiteral("column:") + inner->text(QAccessible::Name);
                else if (!inner->text(QAccessible::Name).isEmpty())
                    names << inner->text(QAccessible::Name);
                // Descends into nodes without a name too, since a nameless container can hold
                // named controls.
                walk(inner);
            }
        };
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&dialog);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->text(QAccessible::Name), QStringLiteral("資料查詢擷取"));
        walk(root);
        // On Linux a combo box's name is its text; its label reaches a
        // screen reader as the combo's "labelled by" relation.
        QAccessibleInterface *fields =
            QAccessible::queryAccessibleInterface(control<QComboBox>(dialog, "ComboBox1"));
        ASSERT_NE(fields, nullptr);
        QStringList labels;
        for (const auto &[label, relation] : fields->relations(QAccessible::Label))
            labels << label->text(QAccessible::Name);
        EXPECT_EQ(labels, QStringList({"搜尋欄位選擇"}));
        // The captions 確定&Y and 取消&C are expected without the ampersand, because Qt removes the
        // shortcut marker from the accessible name.
        for (const char *expected :
             {"完全", "字首", "其中有", "搜尋內容", "首筆", "前筆", "次筆", "末筆", "開始尋找", "條件重設",
              "查詢結果", "column:代號", "column:名稱", "column:NOTE", "column:PLACE", "確定Y", "取消C"})
            EXPECT_TRUE(names.contains(QString::fromUtf8(expected)))
                << expected << " in " << names.join(u'|').toStdString();
    });
}

} // namespace
} // namespace redeem::dialogs::test
