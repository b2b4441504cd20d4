// The clerk ticks from a bank statement in the real window: the command
// beside 全部勾選 and when it is offered, the dialog with the account's CSV
// profile, the summary, and a bad file that leaves the document alone; a
// screen reader finds the grid's menu and the dialog's controls by name.

#include "cashing/statement_dialog.h"
#include "cashing/statement_summary_dialog.h"
#include "redeem_window_fixture.h"
#include "support/statement_files.h"
#include "window_controls.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTableInterface>
#include <QAccessibleTextInterface>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>

#include <optional>

namespace redeem::cashing {
namespace {

using statements::StatementFormat;

// Each test starts with account A1 and three unpaid cheques of 100, 200 and 300 under the IDs 21,
// 22 and 23. Those IDs are the cheque numbers the statement files quote, and the account number
// appears in the files without its dashes, as 004001123456.
class RedeemStatement : public TFormRedeemTest {
  protected:
    void SetUp() override
    {
        TFormRedeemTest::SetUp();
        execute(QStringLiteral(
            "insert into BANK_ACCOUNT (ACNT_ID, BANK_NAME, NOW_AMT) values ('A1', '台灣銀行', 1e9)"));
        // Only the first element spells out std::pair; the list's type is deduced from it and the
        // plain braces after it convert to that type. With a rate of 1, both amounts of a cheque
        // are the same figure.
        for (const auto &[id, amount] : {std::pair{21, 100.0}, {22, 200.0}, {23, 300.0}})
            execute(QStringLiteral(
                        "insert into CHKPAY (ID, ACNT_ID, ACNT_NO, ADVDATE, AMOUNT, RATE, CURRAMT, CHK_TYPE) "
                        "values (:id, 'A1', '004-001-123456', '2001/01/01', :amount, 1, :amount, '0')"),
                    {{"id", id}, {"amount", amount}});
    }

    // Gives null when the window has no such action, so a test that is not sure of it asserts
    // first.
    static QAction *command(TFormRedeem &window)
    {
        return window.findChild<QAction *>(QStringLiteral("ActionTickStatement"));
    }

    // The three totals under the grid as they are displayed, not as they are stored. Ticking the
    // cheque of 100 alone reads 1, 100, 100; nothing ticked reads 0, 0, 0.
    static QStringList totals(TFormRedeem &window)
    {
        QStringList shown;
        for (const char *edit : {"DBEdit6", "DBEdit7", "DBEdit8"})
            shown << window.findChild<QLineEdit *>(QString::fromLatin1(edit))->text();
        return shown;
    }

    // The summary as a screen reader reads it: the dialog's title, the
    // headline, then each row of the table, its cells joined by " | ".
    static QStringList readSummary(StatementSummaryDialog *dialog)
    {
        QStringList read = {dialog->windowTitle()};
        QList<QAccessibleInterface *> all;
        // Flattens the dialog's accessibility tree into one list, whose order decides the order in
        // which headline and rows are read.
        collect(QAccessible::queryAccessibleInterface(dialog), all);
        for (QAccessibleInterface *node : all) {
            if (node->object() && node->object()->objectName() == QStringLiteral("SummaryHeadline"))
                read << node->text(QAccessible::Name);
            if (QAccessibleTableInterface *table = node->tableInterface()) {
                for (int row = 0; row < table->rowCount(); ++row) {
                    QStringList cells;
                    for (int column = 0; column < table->columnCount(); ++column)
                        cells << table->cellAt(row, column)->text(QAccessible::Name);
                    read << cells.join(QStringLiteral(" | "));
                }
            }
        }
        return read;
    }

    // Closes the summary once it shows, keeping what it said.
    void readSummaryWhenShown(TFormRedeem &window)
    {
        // Repeats every 10 ms because the summary comes only after the file has been read, at a
        // moment the test cannot know. After a refused or cancelled file it never comes; the timer
        // then runs on until the window, its parent, is destroyed.
        auto *poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, &window, [this, poll] {
            if (auto *dialog = qobject_cast<StatementSummaryDialog *>(QApplication::activeModalWidget())) {
                // Read before accept(), while the dialog is still open and its tree complete.
                summaries << readSummary(dialog);
                dialog->accept();
                poll->deleteLater();
            }
        });
        poll->start(10);
    }

    // Presses Ctrl+B in the line grid and answers the dialog with `path` in
    // `format`, with the CSV columns of `csv` when given; the summary that
    // follows is read into `summaries` and closed.
    void tickFrom(TFormRedeem &window, const QString &path, StatementFormat format,
                  std::optional<statements::CsvProfile> csv = std::nullopt)
    {
        // The window is active again after a dialog of an earlier command.
        window.activateWindow();
        settle();
        // Set up before the key press, since the dialogs that follow may run their own event loops
        // before keyClick returns.
        readSummaryWhenShown(window);
        // Answers the dialog from inside its event loop, which the key press below enters. Path,
        // format and profile are captured by copy, so the callback does not depend on this call's
        // variables. A failed ASSERT leaves only the callback.
        QTimer::singleShot(0, &window, [=] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("依對帳單勾選"));
            dialog->findChild<QLineEdit *>(QStringLiteral("StatementFile"))->setText(path);
            auto *formats = dialog->findChild<QComboBox *>(QStringLiteral("StatementFormat"));
            // Each entry of the combo carries its format as a number, so the choice depends
            // neither on the order of the entries nor on their wording.
            formats->setCurrentIndex(formats->findData(int(format)));
            // Sets the four column numbers only. The remaining profile fields keep what the dialog
            // offers, so a test that compares the whole stored profile also relies on those being
            // equal.
            if (csv) {
                dialog->findChild<QSpinBox *>(QStringLiteral("ChequeColumn"))->setValue(csv->chequeColumn);
                dialog->findChild<QSpinBox *>(QStringLiteral("AmountColumn"))->setValue(csv->amountColumn);
                dialog->findChild<QSpinBox *>(QStringLiteral("DateColumn"))->setValue(csv->dateColumn);
                dialog->findChild<QSpinBox *>(QStringLiteral("DepositColumn"))->setValue(csv->depositColumn);
            }
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        auto *grid = window.findChild<QTableView *>(QStringLiteral("bsSkinDBGrid1"));
        // The line grid gets the focus and the key, as the clerk would press Ctrl+B while standing
        // in it.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_B, Qt::ControlModifier);
        settle();
    }

    // A directory of its own for each test, deleted with the fixture, so no statement file carries
    // over to another test.
    QTemporaryDir files;
    // One entry for each summary shown: its title, its headline and its rows. It is not cleared
    // between calls of tickFrom, so an empty list means no summary has appeared in the whole test.
    QList<QStringList> summaries;
};

// Follows one stored document through browsing, editing, choosing the account and cancelling. The
// command is expected to be enabled in only one of these states.
TEST_F(RedeemStatement, OfferedOnlyAmongTheCandidatesOfADocumentBeingEntered)
{
    // Stored before the window is created, so the window opens on this document with cheque 21 as
    // its line.
    execute(QStringLiteral("insert into REDEEM_MASTER (MASTERBILLID, BILL_DATE, ACNT_ID) "
                           "values ('200101010001', '2001/01/01', 'A1')"));
    execute(QStringLiteral("insert into REDEEM_SUB (MASTERBILLID, CHK_ID, AMOUNT, CHECKED) "
                           "values ('200101010001', '21', 100, 'T')"));
    auto window = shownWindow();
    QAction *tickStatement = command(*window);
    ASSERT_NE(tickStatement, nullptr);
    EXPECT_FALSE(tickStatement->isEnabled()) << "a browsed stored document";
    // Editing alone is not enough: the grid still holds the line stored with the document.
    window->recordSets().CDS_RedeemMaster().edit();
    EXPECT_FALSE(tickStatement->isEnabled()) << "its stored lines are no candidates";

    // The account is set to the A1 it already has. Setting it is enough to make the command
    // available.
    window->recordSets().CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    EXPECT_TRUE(tickStatement->isEnabled());
    window->recordSets().CDS_RedeemMaster().cancel();
    EXPECT_FALSE(tickStatement->isEnabled());
}

// The statement pays 21 with the right 100 and 23 with 301 where the cheque says 300; 22 is not in
// it. Only 21 is ticked, 23 is listed with both amounts, and 22 stays as it was without being
// mentioned.
TEST_F(RedeemStatement, ACsvStatementTicksWhatItPaysKeepsTheProfileAndSummarises)
{
    auto window = shownWindow();
    window->recordSets().CDS_RedeemMaster().insert();
    // The account is chosen after insert(), on the new record. settle() then lets the window
    // finish reacting before the command is used.
    window->recordSets().CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    settle();
    // Taken once and used both in the file and in the expected row, so the two agree even if
    // midnight passes during the test.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    const QString path = testsupport::writeStatement(files.path(), StatementFormat::Csv,
                                                     {{"21", 100, today}, {"23", 301, today}});

    // The written CSV's columns differ from the profile's defaults.
    tickFrom(*window, path, StatementFormat::Csv, testsupport::writtenCsvProfile());
    EXPECT_EQ(boxes.errors, QStringList());
    // One cheque with a face total of 100. The 301 of the mismatched entry must not be in these
    // figures.
    EXPECT_EQ(totals(*window), QStringList({"1", "100", "100"}));
    EXPECT_EQ(boxes.notices, QStringList());
    EXPECT_EQ(summaries,
              QList<QStringList>(
                  {{QStringLiteral("應付票據批次兌現"), QStringLiteral("依對帳單勾選 1 張, 票面合計 100.00."),
                    QStringLiteral("23 | 第 3 行 | %1 | 301.00 | 票面金額不符: 對帳單 "
                                   "301.00, 票據 300.00")
                        .arg(today)}}));
    // Loads the profile through a new CsvProfileFile, so this checks what was stored and not what
    // the dialog still holds.
    EXPECT_EQ(statements::CsvProfileFile(hostDirectory).load(QStringLiteral("A1")),
              testsupport::writtenCsvProfile())
        << "the account's profile is kept for the next statement";
}

TEST_F(RedeemStatement, ABadFileIsReportedByNameAndTicksNothing)
{
    auto window = shownWindow();
    window->recordSets().CDS_RedeemMaster().insert();
    window->recordSets().CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    settle();
    // The extension and the chosen format both say camt.053 while the content is something else,
    // so only reading the file can reveal the problem.
    const QString path = files.filePath(QStringLiteral("statement.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html/>");
    // Closing flushes the bytes to disk; the window opens the file by its path and would otherwise
    // possibly find it empty.
    file.close();

    tickFrom(*window, path, StatementFormat::Camt053);
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(boxes.errors.first().contains(path)) << boxes.errors.first().toStdString();
    EXPECT_EQ(summaries, QList<QStringList>());
    EXPECT_EQ(totals(*window), QStringList({"0", "0", "0"}));
}

// Files whose reading fails after it has begun, with entries that would
// tick read before the failure, and a file of another account: the error
// box names the file, nothing is ticked, no summary shows and the account's
// CSV profile stays as it was.
TEST_F(RedeemStatement, AFileRefusedPartWayTicksNothingAndKeepsTheProfile)
{
    // The XML entries write the day with dashes, unlike the slashes of the CSV test above.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // A booked debit of 100 for cheque 21, which would tick if it were applied before the rest of
    // the file had been read. It ends with a line break, so it takes up one line in the count of
    // the expected error.
    const QByteArray paid =
        "<Ntry><Amt Ccy=\"TWD\">100</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>" +
        today.toLatin1() +
        "</Dt></BookgDt><NtryDtls><TxDtls><Refs><ChqNb>21</ChqNb></Refs></TxDtls></NtryDtls>"
        "</Ntry>\n";
    const QByteArray head =
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt>\n"
        "<Stmt><Acct><Id><Othr><Id>004001123456</Id></Othr></Id></Acct>\n";
    const QByteArray mt940Paid = ":20:1\r\n:25:004001123456\r\n:61:" +
                                 QDate::currentDate().toString(QStringLiteral("yyMMddMMdd")).toLatin1() +
                                 "D100,00NCHK21\r\n-\r\n";
    // Each case gives the text that must appear in the error beside the path: a line number, the
    // foreign account or the encoding. For the foreign account, replace() works on a copy of head,
    // because it changes the array it is called on and head must keep the account of A1.
    const struct {
        const char *name;
        StatementFormat format;
        QByteArray bytes;
        const char *problem;
    } refused[] = {
        {"statement.xml", StatementFormat::Camt053, head + paid + "<Ntry><Amt>5</Amt>\n</Stmt>", "第 5 行"},
        {"statement.sta", StatementFormat::Mt940, mt940Paid + ":20:2\r\n:61:2612011201D1,00NCHK22\r\n",
         "第 6 行"},
        {"other.xml", StatementFormat::Camt053,
         QByteArray(head).replace("004001123456", "012552778899") + paid +
             "</Stmt></BkToCstmrStmt></Document>\n",
         "012552778899"},
        // A line in another encoding is listed on its own; a file none of
        // whose entries reads is refused once its lines were read.
        {"statement.csv", StatementFormat::Csv,
         testsupport::statementBytes(StatementFormat::Csv, {}) +
             "2001/01/01,\xa4,21,100,\r\n2001/01/01,\xa4,22,1,\r\n",
         "Big5"},
    };
    auto window = shownWindow();
    window->recordSets().CDS_RedeemMaster().insert();
    window->recordSets().CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    settle();
    // One window takes all the files in turn, so each refusal must also leave the document fit for
    // the next attempt.
    for (const auto &bad : refused) {
        // Emptied for each file, so a count of one below means this file caused exactly one box.
        boxes.errors.clear();
        const QString path = files.filePath(QString::fromLatin1(bad.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bad.bytes);
        file.close();

        // The earlier refusal must not have ended the entry or removed the candidates; with the
        // command disabled, Ctrl+B would open no dialog.
        ASSERT_TRUE(command(*window)->isEnabled()) << bad.name;
        // The written profile is entered for every format, not only for CSV. It differs from the
        // defaults, so storing it by mistake would show in the last comparison of the loop.
        tickFrom(*window, path, bad.format, testsupport::writtenCsvProfile());
        ASSERT_EQ(boxes.errors.size(), 1) << bad.name;
        EXPECT_TRUE(boxes.errors.first().contains(path)) << boxes.errors.first().toStdString();
        // The expected texts contain Chinese characters and need fromUtf8, while the file names
        // are plain ASCII and can use fromLatin1.
        EXPECT_TRUE(boxes.errors.first().contains(QString::fromUtf8(bad.problem)))
            << boxes.errors.first().toStdString();
        EXPECT_EQ(summaries, QList<QStringList>()) << bad.name;
        EXPECT_EQ(totals(*window), QStringList({"0", "0", "0"})) << bad.name;
        EXPECT_EQ(statements::CsvProfileFile(hostDirectory).load(QStringLiteral("A1")),
                  statements::CsvProfile())
            << "a profile that read no file is not kept";
    }
}

// A big file is read on a thread of its own: the window answers while it
// reads, showing its progress with a cancel button, and a cancelled reading
// ticks nothing and says nothing.
TEST_F(RedeemStatement, ABigFileIsReadBesideTheWindowAndCancelled)
{
    auto window = shownWindow();
    window->recordSets().CDS_RedeemMaster().insert();
    window->recordSets().CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    settle();
    const QString path = files.filePath(QStringLiteral("big.sta"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Date and entry date together, as the :61: field wants them. It is built once, outside the
    // loop, and repeated in every entry.
    const QByteArray day = QDate::currentDate().toString(QStringLiteral("yyMMddMMdd")).toLatin1();
    file.write(":20:1\r\n:25:004001123456\r\n");
    // The number of entries gives the reading time to last beyond the 5 ms ticks of the timer
    // below; a short file could be finished before the progress dialog was ever found. The counter
    // after // gives each entry a reference of its own.
    for (int entry = 0; entry < 100000; ++entry)
        file.write(":61:" + day + "D100,00NCHK21//BK" + QByteArray::number(entry) +
                   "\r\n:86:PAID TO SUPPLIER\r\n");
    file.write("-\r\n");
    file.close();

    bool cancelledWhileReading = false;
    // Looks for the progress dialog again and again, since it appears at some point during
    // tickFrom. It can only fire if the window's event loop keeps running during the reading, so
    // the flag it sets is also the proof that the window still answers.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, window.get(), [&] {
        if (auto *progress = window->findChild<QProgressDialog *>(QStringLiteral("StatementProgress"))) {
            EXPECT_EQ(progress->windowTitle(), QStringLiteral("應付票據批次兌現"));
            // Takes the first push button found in the progress dialog, which works as the cancel
            // button as long as there is no other.
            progress->findChild<QPushButton *>()->click();
            cancelledWhileReading = true;
            // Stopped after the first click, so the cancelling happens once even if the dialog
            // lingers for another tick.
            cancel.stop();
        }
    });
    // Started before tickFrom, which carries the whole exchange from the key press to the end of
    // the reading.
    cancel.start(5);
    tickFrom(*window, path, StatementFormat::Mt940);
    EXPECT_TRUE(cancelledWhileReading) << "the window answered while the file was read";
    EXPECT_EQ(boxes.errors, QStringList());
    EXPECT_EQ(summaries, QList<QStringList>());
    EXPECT_EQ(totals(*window), QStringList({"0", "0", "0"}));
    // A null result shows that the dialog has been deleted and not merely hidden, since findChild
    // finds hidden children too.
    EXPECT_EQ(window->findChild<QProgressDialog *>(QStringLiteral("StatementProgress")), nullptr)
        << "gone again";
}

TEST_F(RedeemStatement, TheGridsMenuIsInTheAccessibilityTreeWhileOpenAndItsItemsArePressed)
{
    auto window = shownWindow();
    window->recordSets().CDS_RedeemMaster().insert();
    window->recordSets().CDS_RedeemMaster().setValue(QStringLiteral("ACNT_ID"), QStringLiteral("A1"));
    settle();
    auto *grid = window->findChild<QTableView *>(QStringLiteral("bsSkinDBGrid1"));
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_NE(tree, nullptr);
    // Looks only at the window's direct children, because that is where an open menu has to be
    // listed. The tree is asked anew at each call, so the same function serves before, during and
    // after the menu.
    const auto menuInTree = [tree]() -> QAccessibleInterface * {
        for (int index = 0; index < tree->childCount(); ++index)
            if (QAccessibleInterface *child = tree->child(index);
                child && child->role() == QAccessible::PopupMenu)
                return child;
        return nullptr;
    };
    EXPECT_EQ(menuInTree(), nullptr) << "a closed menu is not listed";

    // Qt builds the menu anew at each request, by the keyboard or the mouse;
    // the second menu's items are as readable as the first's.
    const struct {
        // A context menu asked for by keyboard reaches the grid itself, one asked for by mouse
        // reaches its viewport, the widget that lies under the pointer in a scroll area. The
        // events below are sent accordingly.
        QContextMenuEvent::Reason reason;
        QWidget *receiver;
    } requests[] = {{QContextMenuEvent::Keyboard, grid}, {QContextMenuEvent::Mouse, grid->viewport()}};
    for (const auto &request : requests) {
        // Each result starts with a value that fails its check below. If the timer never runs, or
        // returns early, the test therefore fails instead of passing by default.
        QStringList items;
        QStringList unplaced;
        bool listedLast = false;
        QString menuName;
        bool dialogDuringPress = true;
        bool dialogAfterPress = false;
        bool menuUnderDialog = true;
        // Queued before the event is sent, because the menu may hold sendEvent in its own loop
        // until it closes. The captured variables belong to this round of the loop, and settle()
        // below gives the inner timer its turn while they still exist.
        QTimer::singleShot(0, window.get(), [&] {
            QAccessibleInterface *menu = menuInTree();
            // With no menu in the tree, a popup that is open all the same is closed so that
            // sendEvent can return; the starting values then report the failure.
            if (!menu) {
                if (QWidget *popup = QApplication::activePopupWidget())
                    popup->close();
                return;
            }
            // The menu must be the last child, and its index must agree with the count, so that a
            // reader reaches it by either way.
            listedLast = tree->indexOfChild(menu) == tree->childCount() - 1;
            menuName = menu->text(QAccessible::Name);
            QAccessibleInterface *press = nullptr;
            for (int index = 0; index < menu->childCount(); ++index) {
                QAccessibleInterface *item = menu->child(index);
                items << item->text(QAccessible::Name);
                // An item counts as unplaced when it is invalid, has another parent than this
                // menu, or has no area on screen. Names are collected instead of asserting, so a
                // failure lists all the items concerned.
                if (!item->isValid() || !item->parent() || item->parent()->object() != menu->object() ||
                    item->rect().isEmpty())
                    unplaced << item->text(QAccessible::Name);
                if (item->text(QAccessible::Name) == QStringLiteral("依對帳單勾選…"))
                    press = item;
            }
            // Without an item to press, the menu has to be closed here, or the request that opened
            // it would not come back.
            if (!press || !press->actionInterface()) {
                QApplication::activePopupWidget()->close();
                return;
            }
            press->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // Checked directly after the press returns. A modal dialog opened within doAction
            // would keep the caller, such as a screen reader, waiting until the dialog was closed.
            dialogDuringPress = qobject_cast<StatementDialog *>(QApplication::activeModalWidget()) != nullptr;
            // One turn of the event loop later, the dialog must be open and the menu gone.
            // Rejecting it ends its loop and leaves the document unticked for the second request.
            QTimer::singleShot(0, window.get(), [&] {
                auto *dialog = qobject_cast<StatementDialog *>(QApplication::activeModalWidget());
                dialogAfterPress = dialog != nullptr;
                menuUnderDialog = QApplication::activePopupWidget() != nullptr;
                if (dialog)
                    dialog->reject();
            });
        });
        // The event needs the point both in the receiver's own coordinates and on the screen,
        // hence the mapping through the same receiver.
        const QPoint inside(10, 10);
        QContextMenuEvent asked(request.reason, inside, request.receiver->mapToGlobal(inside));
        QApplication::sendEvent(request.receiver, &asked);
        settle();

        EXPECT_EQ(items, QStringList({"全部勾選", "全部取消勾選", "依對帳單勾選…"})) << request.reason;
        EXPECT_EQ(unplaced, QStringList()) << request.reason;
        EXPECT_TRUE(listedLast) << request.reason;
        EXPECT_EQ(menuName, QStringLiteral("兌現明細")) << "named after the grid";
        EXPECT_FALSE(dialogDuringPress) << "the press is answered before the dialog opens";
        EXPECT_TRUE(dialogAfterPress) << request.reason;
        EXPECT_FALSE(menuUnderDialog) << "the menu closed before the dialog opened";
        // Also prepares the next round: a menu left in the tree would be mistaken for the one
        // built for the second request.
        EXPECT_EQ(menuInTree(), nullptr) << "closed again";
    }
    EXPECT_EQ(boxes.notices, QStringList()) << "a cancelled dialog ticks nothing";
}

// The format offered for a file named in the dialog: by its extension where
// that says, else by its content; a .txt is not taken for CSV unseen.
TEST_F(RedeemStatement, TheDialogOffersTheFormatTheFileIsIn)
{
    auto window = shownWindow();
    // Built directly on the window with a default profile and never shown; the test works on its
    // controls through their object names.
    StatementDialog dialog(window.get(), statements::CsvProfile());
    auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("StatementFile"));
    auto *format = dialog.findChild<QComboBox *>(QStringLiteral("StatementFormat"));
    auto *profile = dialog.findChild<QWidget *>(QStringLiteral("CsvProfile"));
    // The name download.txt comes twice with different content and gives two formats, which shows
    // that the content decides there. The names .csv, .ofx and .xlsx agree with their formats, and
    // the one without an extension is recognised by its XML.
    const struct {
        const char *name;
        QByteArray content;
        StatementFormat offered;
    } cases[] = {
        {"download.txt", ":20:STMT\r\n:25:004001123456\r\n", StatementFormat::Mt940},
        {"download.txt", "交易日期,摘要,支票號碼\r\n", StatementFormat::Csv},
        {"statement.csv", "交易日期,摘要,支票號碼\r\n", StatementFormat::Csv},
        {"statement.ofx", "OFXHEADER:100\n", StatementFormat::Ofx},
        {"download",
         "<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">",
         StatementFormat::Camt053},
        {"download.xlsx", "PK\x03\x04", StatementFormat::Xlsx},
    };
    for (const auto &f : cases) {
        const QString path = files.filePath(QString::fromLatin1(f.name));
        QFile written(path);
        // Truncate matters for the repeated name: nothing of the earlier content may remain behind
        // the new.
        ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        written.write(f.content);
        written.close();
        file->setText(path);
        // setText() does not emit editingFinished, which otherwise comes from Return or from
        // leaving the field. The test emits it by hand to stand for a user who has finished typing
        // the path.
        emit file->editingFinished();
        EXPECT_EQ(dialog.format(), f.offered) << f.name << " " << f.content.toStdString();
        EXPECT_EQ(format->currentText(), statements::formatName(f.offered));
        // The column settings are open only for formats that are read by a profile, so choosing
        // another format must also disable them.
        EXPECT_EQ(profile->isEnabled(), statements::readByProfile(f.offered)) << f.name;
    }
}

TEST_F(RedeemStatement, TheDialogsControlsAreReadByTheirLabels)
{
    auto window = shownWindow();
    StatementDialog dialog(window.get(), statements::CsvProfile());
    dialog.show();
    // The tree is read once the dialog is on screen, so its controls have been laid out and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QList<QAccessibleInterface *> all;
    collect(QAccessible::queryAccessibleInterface(&dialog), all);
    // Finds a control by the object behind its node, not by its name, so a wrong name shows up as
    // a mismatch and not as a missing control. Null means the control is not in the tree.
    const auto read = [&all](const QObject *control) -> QAccessibleInterface * {
        for (QAccessibleInterface *node : all)
            if (node->object() == control)
                return node;
        return nullptr;
    };
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    const auto named = [&dialog](const char *name) {
        return dialog.findChild<QWidget *>(QString::fromLatin1(name));
    };
    // The text a sighted user sees, by the kind of control: the chosen entry of a combo, the
    // number in a spin box, the content of a line. Buttons have no such value and are left out of
    // that comparison below.
    const auto shown = [](QWidget *control) {
        if (auto *combo = qobject_cast<QComboBox *>(control))
            return combo->currentText();
        if (auto *spin = qobject_cast<QSpinBox *>(control))
            return spin->text();
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            return edit->text();
        return QString();
    };
    const struct {
        QWidget *control;
        const char *name;
        QAccessible::Role role;
    } cases[] = {
        {named("StatementFile"), "對帳單檔案", QAccessible::EditableText},
        {named("BrowseButton"), "瀏覽對帳單檔案", QAccessible::Button},
        {named("StatementFormat"), "格式", QAccessible::ComboBox},
        {named("ChequeColumn"), "票據編號欄", QAccessible::SpinBox},
        {named("AmountColumn"), "金額欄", QAccessible::SpinBox},
        {named("DateColumn"), "記帳日期欄", QAccessible::SpinBox},
        {named("DateFormat"), "日期格式", QAccessible::EditableText},
        {named("Encoding"), "編碼", QAccessible::ComboBox},
        {named("Separator"), "分隔符號", QAccessible::ComboBox},
        {named("HeaderLines"), "標題列數", QAccessible::SpinBox},
        {buttons->button(QDialogButtonBox::Ok), "勾選", QAccessible::Button},
        {buttons->button(QDialogButtonBox::Cancel), "取消", QAccessible::Button},
    };
    for (const auto &c : cases) {
        // A misspelt object name gives null here and is reported under the label it should carry,
        // before anything is read from it.
        ASSERT_NE(c.control, nullptr) << c.name;
        QAccessibleInterface *control = read(c.control);
        ASSERT_NE(control, nullptr) << c.name << " is in the dialog's tree";
        EXPECT_EQ(control->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(control->role(), c.role) << c.name;
        // Compared with the control's own text and not with fixed values, so changed defaults in
        // the dialog do not break this test.
        if (c.role != QAccessible::Button) {
            EXPECT_EQ(control->text(QAccessible::Value), shown(c.control)) << c.name;
            // The text is what the bridge to assistive tools passes on.
            QAccessibleTextInterface *text = control->textInterface();
            ASSERT_NE(text, nullptr) << c.name;
            EXPECT_EQ(text->text(0, text->characterCount()), shown(c.control)) << c.name;
        }
    }
    // A combo's value follows the choice.
    auto *separator = dialog.findChild<QComboBox *>(QStringLiteral("Separator"));
    // Entry 2 is Tab. The interface found before the change is used again, so it must give the
    // current choice and not the text it had when the tree was collected.
    separator->setCurrentIndex(2);
    EXPECT_EQ(read(separator)->text(QAccessible::Value), QStringLiteral("Tab"));
    // Three characters are exactly the length of Tab, so the text interface has to have followed
    // the choice as well as the value.
    EXPECT_EQ(read(separator)->textInterface()->text(0, 3), QStringLiteral("Tab"));
    // The name must remain the label; a combo that took its chosen entry as its name would read
    // Tab here.
    EXPECT_EQ(read(separator)->text(QAccessible::Name), QStringLiteral("分隔符號"));
}

} // namespace
} // namespace redeem::cashing
