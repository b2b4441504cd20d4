// The cashing window's hand-offs to the suite, through the real window: the
// voucher step after a save and on "傳票拋轉", the voucher boxes, "傳票開啟"
// and the print command.

#include "redeem_window_fixture.h"

#include "admin/power_file.h"
#include "platform/os/detached_program_launcher.h"
#include "platform/os/host_directory.h"
#include "platform/settings/ini_file.h"
#include "support/scoped_variable.h"
#include "support/titled_x_window.h"
#include "support/virtual_display.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace redeem::cashing {
namespace {

// Date part of the document numbers expected below: on 17 December 2026 it is 20261217, so the
// first saved document is 202612170001 and one still being entered is 20261217xxxx.
const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));

// Gives each test an account with a single note, and reads program starts back from the launcher
// the window was given. One test swaps that launcher for a real one and checks the started
// program's own record instead.
class RedeemHandOff : public TFormRedeemTest {
  protected:
    void SetUp() override
    {
        TFormRedeemTest::SetUp();
        // The balance of 1e9 is far above the note's 100, so no save here is refused for lack of
        // money.
        execute(QStringLiteral(
            "insert into BANK_ACCOUNT (ACNT_ID, NOW_AMT, BANKSUB) values ('A1', 1e9, '1102-01')"));
        execute(QStringLiteral("insert into CHKPAY (ID, ACNT_ID, EXPDATE, ADVDATE, AMOUNT, RATE, CURRAMT, "
                               "CHK_TYPE) values (11, 'A1', '2001/01/01', '2001/01/01', 100, 1, 100, '0')"));
    }

    // The cast is unchecked, so this and startsOf() may be called only while programs still holds
    // the recording launcher.
    test::RecordingProgramLauncher &recorded()
    {
        return static_cast<test::RecordingProgramLauncher &>(*programs);
    }

    // The argument lists of the starts of `fileName` so far.
    QList<QStringList> startsOf(const char *fileName)
    {
        // Order is kept, so last() on the result is the latest start. The name is compared
        // exactly, including upper and lower case.
        QList<QStringList> found;
        for (const test::ProgramStart &start : recorded().starts)
            if (start.fileName == QString::fromLatin1(fileName))
                found << start.arguments;
        return found;
    }

    static void click(TFormRedeem &window, const char *button)
    {
        QTest::mouseClick(window.findChild<QToolButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        settle();
    }

    // A new document of account A1 with its one note ticked, saved with F8.
    static void saveNewDocument(TFormRedeem &window)
    {
        // Setting ACNT_ID on the record set stands for choosing the account, and that is what
        // fills the grid with its notes. The settle() in between is needed, as the click below
        // aims at a line that must already be there.
        QTest::keyClick(&window, Qt::Key_F5);
        window.recordSets().CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
        settle();
        auto *grid = window.findChild<QTableView *>(QStringLiteral("bsSkinDBGrid1"));
        QAbstractItemModel *model = grid->model();
        // The tick column is found by its heading, so moving columns does not break the tests. The
        // click goes to the viewport because visualRect() answers in viewport coordinates.
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->headerData(column, Qt::Horizontal).toString() == QStringLiteral("兌現"))
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(model->index(0, column)).center());
        settle();
        QTest::keyClick(&window, Qt::Key_F8);
        settle();
    }

    // Does what the voucher program would have done: one row in each table under the same voucher
    // number, with SOURCE_ID and SOURCE_FLAG pointing back to the document. The remark is the text
    // ED_SourceMark is expected to show.
    void addVoucher(const QString &voucher, const QString &document)
    {
        execute(QStringLiteral("insert into ACC_MAIN (MASTERBILLID, SOURCE_ID, SOURCE_FLAG, REMARK) values "
                               "(:voucher, :document, 'S', :remark)"),
                {{"voucher", voucher}, {"document", document}, {"remark", QStringLiteral("兌現傳票")}});
        execute(QStringLiteral("insert into ACC_MAST (MASTERBILLID, ITEM_NO) values (:voucher, 1)"),
                {{"voucher", voucher}});
    }

    // Asks the database over a connection of its own, not the window's record sets. A result
    // without rows gives an empty string, which differs from a count of "0".
    QString count(const QString &statement)
    {
        return sql::Connection(database.params()).query(statement).rows.value(0).value(0).toString();
    }

    static QString box(TFormRedeem &window, const char *name)
    {
        return window.findChild<QLineEdit *>(QString::fromLatin1(name))->text();
    }
};

// Follows one document through its life: saved and handed over, shown with its voucher, handed
// over again, then unlinked. The starts are counted from the beginning of the test, so each step
// builds on the figure before it.
TEST_F(RedeemHandOff, TheVoucherRoundTripOfASavedDocument)
{
    auto window = shownWindow();
    // Ticked before the save, because the save looks at this box to decide whether to hand the
    // document over.
    window->CheckBox1->setChecked(true);
    saveNewDocument(*window);
    const QString number = today + QStringLiteral("0001");
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    // The inner parentheses keep the comma between the two arguments from being read as a
    // separator of macro arguments.
    EXPECT_EQ(startsOf("Vouchpost.exe"), QList<QStringList>{(QStringList{number, QStringLiteral("S")})});
    EXPECT_TRUE(boxes.questions.isEmpty());
    // The start was only recorded, so there is no voucher yet and the box stays empty.
    EXPECT_EQ(box(*window, "ED_SourceID"), QString());

    // The voucher program has made its voucher; "傳票拋轉" asks before
    // handing the document over again, and shows the voucher either way.
    addVoucher(QStringLiteral("V") + number, number);
    // One answer is used for each question, in order: the first click gets No, the second Yes.
    boxes.answers = {ui::ResultNo, ui::ResultYes};
    click(*window, "SpeedButton8");
    // After No the count is still one, yet the boxes have been filled from the voucher just added.
    EXPECT_EQ(startsOf("Vouchpost.exe").size(), 1);
    EXPECT_EQ(box(*window, "ED_SourceID"), QStringLiteral("V") + number);
    EXPECT_EQ(box(*window, "ED_SourceMark"), QStringLiteral("兌現傳票"));
    click(*window, "SpeedButton8");
    // The list constructor repeats the text twice, once for each click, so the save itself has
    // asked nothing.
    EXPECT_EQ(boxes.questions, QStringList(2, QStringLiteral("傳票已拋轉是否確定重拋. now?")));
    EXPECT_EQ(startsOf("Vouchpost.exe").size(), 2);
    EXPECT_EQ(startsOf("Vouchpost.exe").last(), (QStringList{number, QStringLiteral("S")}));

    // Unlinked, the next save removes the voucher from both tables.
    window->CheckBox1->setChecked(false);
    // F7 puts the saved document back into editing, so that F8 has something to save.
    QTest::keyClick(window.get(), Qt::Key_F7);
    settle();
    QTest::keyClick(window.get(), Qt::Key_F8);
    settle();
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from ACC_MAIN")), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from ACC_MAST")), QStringLiteral("0"));
    EXPECT_EQ(box(*window, "ED_SourceID"), QString());
    EXPECT_EQ(box(*window, "ED_SourceMark"), QString());
    // Still two: a save with the box unticked removes the voucher but starts no program.
    EXPECT_EQ(startsOf("Vouchpost.exe").size(), 2);
}

TEST_F(RedeemHandOff, AnOddNumberReachesTheVoucherProgramAsOneArgument)
{
    // A number a clerk's data could hold, that a shell would split and run.
    const QString number = QStringLiteral("2026 12'17;x");
    // The number is bound as a parameter, so its quote cannot end the SQL text early.
    execute(
        QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE) values (:number, '2026/12/17')"),
        {{"number", number}});
    // A launch directory of its own, where a program that writes down its arguments sits under the
    // voucher program's name next to the spawn helper. This checks the real launcher down to what
    // the started process receives.
    QTemporaryDir launchDirectory;
    ASSERT_TRUE(launchDirectory.isValid());
    const QString launchPath = launchDirectory.path() + u'/';
    const QString bin = os::hostDirectory();
    ASSERT_TRUE(
        QFile::copy(bin + QStringLiteral("redeem-spawn"), launchPath + QStringLiteral("redeem-spawn")));
    ASSERT_TRUE(QFile::copy(bin + QStringLiteral("argv-recorder"), launchPath + QStringLiteral("vouchpost")));
    const QString received = launchPath + QStringLiteral("argv");
    // Set before the click, since a process gets its environment when it is started.
    qputenv("REDEEM_ARGV_FILE", QFile::encodeName(received));
    // Put in place before the window is created. From here on recorded() and startsOf() must not
    // be used in this test.
    programs = std::make_shared<os::DetachedProgramLauncher>(launchPath);

    auto window = shownWindow();
    window->CheckBox1->setChecked(true);
    click(*window, "SpeedButton8");
    qunsetenv("REDEEM_ARGV_FILE");

    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    // The program runs detached from the test, so its file turns up some time after the click; the
    // wait lasts at most 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(received); }, 30000));
    QFile file(received);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every argument ends in a zero byte, the program's path first. Had the number been split at
    // its space, a further zero byte would stand between 2026 and 12'17;x.
    EXPECT_EQ(file.readAll(), QFile::encodeName(launchPath + QStringLiteral("vouchpost")) + '\0' +
                                  number.toUtf8() + '\0' + "S" + '\0');
}

TEST_F(RedeemHandOff, WithoutDocumentsOnlyTheFixedArgumentsGo)
{
    auto window = shownWindow();
    window->CheckBox1->setChecked(true);
    click(*window, "SpeedButton8");
    QTest::keyClick(window.get(), Qt::Key_F2);
    settle();
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    // Without a document the number is left out altogether, not passed as an empty argument: the
    // list holds one entry, not two.
    EXPECT_EQ(startsOf("Vouchpost.exe"), QList<QStringList>{QStringList{QStringLiteral("S")}});
    EXPECT_EQ(startsOf("Printdesk.exe"), QList<QStringList>{QStringList{QStringLiteral("FormRedeem")}});
}

TEST_F(RedeemHandOff, OpeningTheVoucherHandsOverWhatTheBoxShows)
{
    QTemporaryDir logDirectory;
    const QString log = logDirectory.filePath(QStringLiteral("standins.log"));
    // Both variables must be set before the first click, as the opened program inherits them. The
    // log it leaves is read after the loop.
    qputenv("REDEEM_STANDIN_HOST_DIRECTORY", QFile::encodeName(hostDirectory));
    qputenv("REDEEM_STANDIN_LOG", QFile::encodeName(log));
    auto window = shownWindow();
    // A modal window would hold up the click until someone closed it. Its own event loop still
    // runs timers, so this one closes it within about 10 milliseconds.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *shown = QApplication::activeModalWidget())
            shown->close();
    });
    closer.start(10);
    // The empty box goes first, when no earlier number could be mistaken for what this click
    // wrote.
    for (const QString &typed : {QString(), QStringLiteral("V77")}) {
        window->findChild<QLineEdit *>(QStringLiteral("ED_SourceID"))->setText(typed);
        click(*window, "SpeedButton13");
        EXPECT_EQ(settings::IniFile(hostDirectory + QStringLiteral("public.ini"))
                      .readString(QStringLiteral("ACCBILL"), QStringLiteral("MASTERBILLID"),
                                  QStringLiteral("<none>")),
                  typed);
    }
    qunsetenv("REDEEM_STANDIN_HOST_DIRECTORY");
    qunsetenv("REDEEM_STANDIN_LOG");
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One line for each click in the order of the loop, so the program was started for the empty
    // box too.
    EXPECT_EQ(file.readAll(), QByteArray("{\"MASTERBILLID\":\"\",\"program\":\"Ledgerbook\"}\n"
                                         "{\"MASTERBILLID\":\"V77\",\"program\":\"Ledgerbook\"}\n"));
}

TEST_F(RedeemHandOff, PrintingHandsOverTheNumberUnlessRefusedOrAReportIsOpen)
{
    // Every right but printing first.
    QList<std::pair<QString, qint64>> rights;
    // Everything else is granted, so the refusal can come only from the missing S_PRINT.
    for (const QString &right : admin::rightFields())
        rights.append({right, right == QStringLiteral("S_PRINT") ? 0 : 1});
    admin::setWindowRights(hostDirectory + QStringLiteral("Power.dat"), windowName, rights);
    execute(QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE) values ('202612170001', "
                           "'2026/12/17')"));
    {
        // The block destroys this window before the rights are written anew for the second one.
        auto refused = shownWindow();
        QTest::keyClick(refused.get(), Qt::Key_F2);
        settle();
        EXPECT_EQ(boxes.notices, QStringList{QStringLiteral("權限不足...!")});
        EXPECT_TRUE(recorded().starts.isEmpty());
    }

    test::writePermissions(hostDirectory, windowName);
    test::VirtualDisplay display;
    // Skipping ends the test here, but the refusal above has been checked by then.
    if (!display.isUp())
        GTEST_SKIP() << "the report window's look-up needs an X display of its own: "
                     << display.why().toStdString();
    // Put back however the test ends, before the display stops.
    const test::ScopedVariable onDisplay("DISPLAY", display.name().toLocal8Bit());
    auto window = shownWindow();
    click(*window, "SpeedButton2");
    {
        // Lives to the end of the block, so only the F2 inside it meets an open report window.
        // That the window exists is asserted first, since the missing start would otherwise have
        // no cause.
        const test::TitledXWindow report(display.name(), QStringLiteral("TFormPrintdesk"));
        ASSERT_TRUE(report.exists());
        QTest::keyClick(window.get(), Qt::Key_F2);
        settle();
    }
    // A document still being entered goes with its provisional number.
    QTest::keyClick(window.get(), Qt::Key_F5);
    settle();
    QTest::keyClick(window.get(), Qt::Key_F2);
    settle();
    // Three print commands, two starts: the button and the last F2 are listed, while the F2
    // pressed during the open report left no entry and no error.
    EXPECT_EQ(startsOf("Printdesk.exe"),
              (QList<QStringList>{{QStringLiteral("FormRedeem"), QStringLiteral("202612170001")},
                                  {QStringLiteral("FormRedeem"), today + QStringLiteral("xxxx")}}));
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(u'\n').toStdString();
}

} // namespace
} // namespace redeem::cashing
