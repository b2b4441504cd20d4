#pragma once
// A small data-entry window over an in-memory record set, with its
// permission table written into a throwaway host directory.

#include "framework/data_command_button.h"
#include "framework/tformbasedata.h"
#include "platform/data/saved_record_set_file.h"
#include "platform/error.h"
#include "support/recording_message_boxes.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace redeem::framework::test {

inline const QString testWindowName = QStringLiteral("FormTest");

// The rights of one permission row, in the order of the table's fields.
struct Rights {
    QVariant insert = 1, remove = 1, edit = 1, post = 1, browse = 1, print = 1, agree = 1;
};

inline QList<QVariant> powerRow(const QString &windowName, const Rights &r)
{
    return {windowName, r.insert, r.remove, r.edit, r.post, r.browse, r.print, r.agree};
}

inline void writePowerFile(const QString &directory, const QList<QList<QVariant>> &rows)
{
    data::RecordTable table;
    table.fields << data::fieldDef("Form_name", data::FieldKind::Text, 40);
    for (const char *right : {"S_INSERT", "S_DELETE", "S_EDIT", "S_POST", "S_BROWSE", "S_PRINT", "S_AGREE"})
        table.fields << data::fieldDef(QString::fromLatin1(right), data::FieldKind::Integer);
    table.rows = rows;
    data::writeSavedRecordSet(directory + "Power.dat", table);
}

// An open set "CDS_Test" of documents D1, D2, ... with a NOTE field.
inline std::unique_ptr<data::RecordSet> documentSet(int count)
{
    const QList<data::FieldDef> fields{data::fieldDef("DOC_NO", data::FieldKind::Text, 10),
                                       data::fieldDef("NOTE", data::FieldKind::Text, 20)};
    QList<QList<QVariant>> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("D%1").arg(i), QStringLiteral("note %1").arg(i)});
    auto set = std::make_unique<data::RecordSet>("CDS_Test", fields);
    set->setProvider([fields, rows](const data::ProviderCommand &) {
        return data::RecordTable{fields, rows};
    });
    set->open();
    return set;
}

// The derived window of the tests: an edit in the content area to hold the
// focus, and a record of how the window was closed.
class TestWindow : public TFormBaseData {
  public:
    TestWindow(const QString &hostDirectory, ui::MessageBoxes &boxes)
        : TFormBaseData(testWindowName, QStringLiteral("測試視窗"), hostDirectory, boxes),
          editor(new QLineEdit(clientPanel()))
    {
        editor->setGeometry(10, 10, 120, 21);
    }

    QLineEdit *editor;
    int formCloseCount = 0;
    bool minimisedAtClose = false;

  protected:
    void FormClose() override
    {
        ++formCloseCount;
        minimisedAtClose = isMinimized();
    }
};

class BaseWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(directory.isValid()); }

    QString hostDirectory() const { return directory.path() + '/'; }

    // Builds the window over a set of `records` documents, runs its creation
    // step with the given permission rows and shows it with the focus in
    // its edit.
    void openWindow(const QList<QList<QVariant>> &powerRows, int records = 3)
    {
        writePowerFile(hostDirectory(), powerRows);
        openWindowAsIs(records);
    }

    void openWindowAsIs(int records = 3)
    {
        set = documentSet(records);
        window = std::make_unique<TestWindow>(hostDirectory(), boxes);
        window->DataSource1->setRecordSet(set.get());
        window->runFormCreate();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->editor->setFocus();
    }

    DataCommandButton *dataButton(const char *name) const
    {
        auto *button = window->findChild<DataCommandButton *>(QString::fromLatin1(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }

    QToolButton *button(const char *name) const
    {
        auto *found = window->findChild<QToolButton *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QTemporaryDir directory;
    redeem::test::RecordingMessageBoxes boxes;
    std::unique_ptr<data::RecordSet> set;
    std::unique_ptr<TestWindow> window;
};

} // namespace redeem::framework::test
