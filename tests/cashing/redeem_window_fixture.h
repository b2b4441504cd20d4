#pragma once
// A cashing window in the test's own process: a throwaway database with the
// module's tables, a host directory with every file the window reads, and
// message boxes that record instead of showing.

#include "cashing/tformredeem.h"
#include "platform/sql/connection.h"
#include "schema/module_database.h"
#include "support/firebird_fixture.h"
#include "support/host_files.h"
#include "support/qt_printers.h"
#include "support/recording_message_boxes.h"
#include "support/recording_program_launcher.h"

#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace redeem::cashing {

inline const QString windowName = QStringLiteral("FormRedeem");
inline const QString caption = QStringLiteral("應付票據批次兌現");

// Per test: a fresh database and host directory, and windows built on them.
class TFormRedeemTest : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(hostRoot.isValid());
        schema::createModuleTables(database.params(), schema::Contents::TablesOnly);
        test::writeWindowFiles(hostDirectory);
    }

    std::unique_ptr<TFormRedeem> buildWindow()
    {
        return std::make_unique<TFormRedeem>(RedeemEnvironment{
            hostDirectory,
            [this] {
                ++connects;
                return database.params();
            },
            boxes,
            signIn,
            programs,
        });
    }

    std::unique_ptr<TFormRedeem> createWindow()
    {
        auto window = buildWindow();
        window->runFormCreate();
        return window;
    }

    // A created window on the screen, its first deferred work done.
    std::unique_ptr<TFormRedeem> shownWindow()
    {
        auto window = createWindow();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
        return window;
    }

    // Lets the window's deferred work (the header display, the date box's
    // exit) run, as the event loop would between two key presses.
    static void settle()
    {
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

    // A click in the tick cell of line `row`, as a clerk ticks a note.
    static void tick(TFormRedeem &window, int row)
    {
        auto *grid = window.findChild<QTableView *>(QStringLiteral("bsSkinDBGrid1"));
        QAbstractItemModel *model = grid->model();
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->headerData(column, Qt::Horizontal).toString() == QStringLiteral("兌現"))
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(model->index(row, column)).center());
        settle();
    }

    void execute(const QString &statement, const sql::Params &params = {}) const
    {
        sql::Connection(database.params()).execute(statement, params);
    }

    QStringList registrations() const
    {
        const data::RecordTable rows =
            sql::Connection(database.params())
                .query(QStringLiteral("select FORM_NAME, FORM_CAPTION, MASTER_TABLE from "
                                      "SYS_FORMDATA order by FORM_NAME, FORM_CAPTION"));
        QStringList found;
        for (const QList<QVariant> &row : rows.rows)
            found << row[0].toString() + u'|' + row[1].toString() + u'|' + row[2].toString();
        return found;
    }

    QString billIniPath() const { return hostDirectory + QStringLiteral("Bill.ini"); }

    void writeBillIni(const QByteArray &content) const
    {
        QFile file(billIniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QByteArray billIni() const
    {
        QFile file(billIniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir hostRoot;
    const QString hostDirectory = hostRoot.path() + u'/';
    testsupport::ThrowawayDatabase database;
    test::RecordingMessageBoxes boxes;
    hostfiles::SignInValues signIn;
    // Sibling programs are recorded, not started, unless a test says so.
    std::shared_ptr<os::ProgramLauncher> programs = std::make_shared<test::RecordingProgramLauncher>();
    int connects = 0;
};

// Runs the window modally, as ShowForm does, and ends the run with `close`
// once the window is up.
inline int runUntil(TFormRedeem &window, const std::function<void(TFormRedeem &)> &close)
{
    QTimer::singleShot(0, &window, [&window, &close] { close(window); });
    return window.exec();
}

inline void closeFromTitleBar(TFormRedeem &window)
{
    window.close();
}

} // namespace redeem::cashing
