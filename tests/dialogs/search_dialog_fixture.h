/*
 * Gives each test of the search dialog a filled GOODS table, an open record set over it and a way
 * to act as the user while the dialog runs modally. SetUp builds the connection, the rows and the
 * record set in that order; create() then hands them to a new dialog, and run() queues the test's
 * actions before it enters the modal loop. The helpers find controls by object name, set or click
 * them, and read the rows through the dialog's data source. The dialog holds pointers and
 * references to objects the fixture owns, so TearDown removes it before they are destroyed.
 */
#pragma once
// A search dialog over a small table of goods in a throwaway database, a
// record set of the caller's over it, a host directory for "Search.ini", and
// message boxes that record instead of showing.

#include "dialogs/tfrmgetdata.h"
#include "platform/settings/ini_file.h"
#include "platform/sql/connection.h"
#include "support/firebird_fixture.h"
#include "support/recording_message_boxes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace redeem::dialogs::test {

// The caller's fields in an order of their own: NAME before CODE, a
// calculated SEQ the table lacks, NOTE without a label; the table also has
// PLACE, which the caller does not list.
inline QList<data::FieldDef> goodsFields()
{
    auto field = [](const char *name, const char *label, data::FieldKind kind = data::FieldKind::Text) {
        data::FieldDef def = data::fieldDef(QString::fromLatin1(name), kind, 20);
        def.label = QString::fromUtf8(label);
        return def;
    };
    data::FieldDef seq = field("SEQ", "序", data::FieldKind::Integer);
    // SEQ has no column in GOODS. Its value comes from the onCalcFields handler set in SetUp.
    seq.calculated = true;
    // This order gives the indexes that tests pass to choose(): 0 for NAME, 1 for CODE, 2 for SEQ
    // and 3 for NOTE.
    return {field("NAME", "名稱"), field("CODE", "代號"), seq, field("NOTE", "")};
}

class SearchDialogTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(hostRoot.isValid());
        connection = std::make_unique<sql::Connection>(database.params());
        connection->execute(QStringLiteral("create table GOODS (CODE varchar(10), NAME varchar(20), "
                                           "NOTE varchar(20), PLACE varchar(10))"));
        // The names differ on purpose: G4 is an empty string while G7 is null, G8 differs from G1
        // only in case, and G5 and G6 hold a quote and wildcard characters.
        const std::pair<const char *, const char *> rows[] = {
            {"G1", "Apple"},   {"G2", "Apricot"}, {"G3", "Banana"}, {"G4", ""},
            {"G5", "O'Brien"}, {"G6", "50%_off"}, {"G7", nullptr},  {"G8", "APPLE"},
        };
        for (const auto &[code, name] : rows)
            connection->execute(
                QStringLiteral("insert into GOODS (CODE, NAME, PLACE) values (:code, :name, 'here')"),
                {{"code", QString::fromLatin1(code)},
                 {"name", name ? QVariant(QString::fromUtf8(name)) : QVariant()}});
        goods = std::make_unique<data::RecordSet>(QStringLiteral("CDS_Goods"), goodsFields());
        // The provider, the command and the calculation handler are all in place before open(),
        // which loads the records through them. The lambda uses the fixture's connection, so the
        // record set must not outlive it.
        goods->setProvider(
            [this](const data::ProviderCommand &command) { return connection->query(command.text); });
        goods->setCommand(QStringLiteral("select * from GOODS order by CODE"));
        goods->handlers().onCalcFields = [](data::CalculatedRecord &record) {
            record.setValue(QStringLiteral("SEQ"), record.recordNumber());
        };
        goods->open();
    }

    void TearDown() override
    {
        // Deferred deletes are otherwise handled by an event loop, and none runs here. Sending
        // them first lets a dialog that posted its own deletion go that way; the delete below then
        // takes one that is still there, and does nothing on null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete TFrmgetdata::Instance();
    }

    TFrmgetdata &create(const QString &table = QStringLiteral("GOODS"))
    {
        TFrmgetdata *dialog = TFrmgetdata::CreateInstance(*connection, hostDirectory, boxes);
        dialog->SearchSource = &source;
        dialog->TableName = table;
        dialog->SearchDataSet = goods.get();
        return *dialog;
    }

    // Runs the dialog modally with `user` acting inside its loop; a dialog
    // that `user` left open is then closed as by its close box.
    static bool run(TFrmgetdata &dialog, const std::function<void(TFrmgetdata &)> &user)
    {
        // The timer is started before RunModal because that call blocks; its callback runs once
        // the modal loop handles events.
        QTimer::singleShot(0, &dialog, [&dialog, user] {
            dialog.activateWindow();
            // Key presses and focus changes need an active window. A failure is only recorded, so
            // the callback goes on to close the dialog and the modal loop can end.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            user(dialog);
            if (dialog.isVisible())
                dialog.close();
        });
        return dialog.RunModal();
    }

    template <typename Control> static Control *control(const TFrmgetdata &dialog, const char *name)
    {
        auto *found = dialog.findChild<Control *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static QList<QRadioButton *> modes(const TFrmgetdata &dialog)
    {
        // A mode is the place of its button in this list, so the numbers follow the order of the
        // group's children.
        return control<QGroupBox>(dialog, "RadioGroup1")->findChildren<QRadioButton *>();
    }

    // The match mode checked, -1 for none.
    static int checkedMode(const TFrmgetdata &dialog)
    {
        const QList<QRadioButton *> buttons = modes(dialog);
        for (int mode = 0; mode < buttons.size(); ++mode)
            if (buttons[mode]->isChecked())
                return mode;
        return -1;
    }

    // Moves no focus and presses no key, so a test decides for itself what starts the search.
    static void choose(TFrmgetdata &dialog, int field, int mode, const QString &text)
    {
        control<QComboBox>(dialog, "ComboBox1")->setCurrentIndex(field);
        modes(dialog)[mode]->setChecked(true);
        control<QLineEdit>(dialog, "Edit1")->setText(text);
    }

    static void clickSearch(TFrmgetdata &dialog)
    {
        QTest::mouseClick(control<QToolButton>(dialog, "SpeedButton1"), Qt::LeftButton);
    }

    // The codes of the rows the grid shows, in their order.
    static QStringList shownCodes(const TFrmgetdata &dialog)
    {
        // Reading through the source gives the rows of whichever record set the dialog shows now,
        // the caller's or a search result.
        const data::RecordSet *shown = dialog.SearchSource->recordSet();
        QStringList codes;
        if (!shown)
            return codes;
        const int code = shown->fieldIndex(QStringLiteral("CODE"));
        for (int row = 0; row < shown->recordCount(); ++row)
            codes << shown->valueAt(row, code).toString();
        return codes;
    }

    QString searchIniPath() const { return hostDirectory + QStringLiteral("Search.ini"); }

    void writeSearchIni(const QByteArray &content) const
    {
        QFile file(searchIniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QString savedKey(const QString &section, const QString &key) const
    {
        // The file is opened anew on each call, so the answer is what has reached the disk. The
        // default tells a missing key from one with an empty value.
        return settings::IniFile(searchIniPath()).readString(section, key, QStringLiteral("<missing>"));
    }

    QTemporaryDir hostRoot;
    // Members are initialised in the order they are declared, so hostRoot must stay above this
    // one. The trailing slash lets searchIniPath() append the file name directly.
    const QString hostDirectory = hostRoot.path() + u'/';
    // Declared before the connection and the record set, and so destroyed after them: members go
    // in reverse order.
    testsupport::ThrowawayDatabase database;
    std::unique_ptr<sql::Connection> connection;
    std::unique_ptr<data::RecordSet> goods;
    data::DataSource source;
    redeem::test::RecordingMessageBoxes boxes;
};

} // namespace redeem::dialogs::test
