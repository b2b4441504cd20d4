// The cashing window's side of ticking from a bank statement: the command
// beside 全部勾選, the dialog that names the file, and the summary after.

#include "cashing/statement_dialog.h"
#include "cashing/statement_matching.h"
#include "cashing/statement_summary_dialog.h"
#include "cashing/tformredeem.h"
#include "platform/error.h"
#include "platform/ui/context_menu_access.h"
#include "statements/csv_profile.h"
#include "statements/statement_reading.h"

#include <QAction>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

namespace redeem::cashing {
namespace {

// Raised on the reading's thread, through the reader, once the clerk
// cancelled.
struct ReadingCancelled {};

// Reads the statement on a thread of its own while the window shows how far
// it has come, with a button to cancel; a cancelled reading ends the
// command without a word.
statements::Statement readWithProgress(QWidget *window, const QString &path,
                                       statements::StatementFormat format,
                                       const statements::CsvProfile &profile)
{
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    std::optional<statements::Statement> read;
    std::exception_ptr failure;
    std::thread reader([&] {
        try {
            read = statements::readStatement(path, format, profile, [&](qint64 reached, qint64 of) {
                done = reached;
                total = of;
                if (cancelled)
                    throw ReadingCancelled();
            });
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
    });

    QProgressDialog progress(QStringLiteral("正在讀取對帳單 %1…").arg(QFileInfo(path).fileName()),
                             QStringLiteral("取消"), 0, 1000, window);
    progress.setObjectName(QStringLiteral("StatementProgress"));
    progress.setWindowTitle(window->windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(300);
    QEventLoop waiting;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &waiting, [&] {
        // The dialog is cancelled by its button, by Escape and by closing.
        if (progress.wasCanceled())
            cancelled = true;
        if (finished)
            waiting.quit();
        else if (total > 0)
            progress.setValue(int(done * 1000 / total));
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &waiting, [&] { cancelled = true; });
    poll.start(50);
    waiting.exec();
    reader.join();
    if (cancelled)
        throw SilentAbort();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*read);
}

} // namespace

void TFormRedeem::addStatementAction(QWidget *grid)
{
    ActionTickStatement = new QAction(QStringLiteral("依對帳單勾選…"), grid);
    ActionTickStatement->setObjectName(QStringLiteral("ActionTickStatement"));
    ActionTickStatement->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    ActionTickStatement->setShortcutContext(Qt::WindowShortcut);
    connect(ActionTickStatement, &QAction::triggered, this, [this, grid] {
        ui::runAfterContextMenu(
            grid, [this] { runCommand([this] { tickFromStatement(); }, ActionTickStatement->text()); });
    });
    grid->addAction(ActionTickStatement);
    for (data::DataSource *source : {DataSource1, DataSource2})
        connect(source, &data::DataSource::stateChanged, this, &TFormRedeem::enableStatementAction);
    connect(DataSource2, &data::DataSource::dataChanged, this, &TFormRedeem::enableStatementAction);
    enableStatementAction();
}

void TFormRedeem::enableStatementAction()
{
    // A statement ticks among the candidates of the account chosen in a
    // document being entered or changed.
    const data::RecordSet &lines = recordSets_->CDS_RedeemSub();
    ActionTickStatement->setEnabled(recordSets_->CDS_RedeemMaster().isEditing() &&
                                    entry_->candidatesListed() && lines.isOpen() && !lines.isEmpty());
}

void TFormRedeem::tickFromStatement()
{
    enableStatementAction();
    if (!ActionTickStatement->isEnabled())
        return;
    const QString account = recordSets_->CDS_RedeemMaster().asString(QStringLiteral("ACNT_ID"));
    const statements::CsvProfileFile profiles(hostDirectory());
    // The dialog is gone before the summary shows, so that a screen reader
    // finds only the summary among the window's dialogs.
    auto dialog = std::make_unique<StatementDialog>(this, profiles.load(account));
    if (dialog->exec() != QDialog::Accepted)
        return;
    const QString path = dialog->path();
    const statements::StatementFormat format = dialog->format();
    const statements::CsvProfile profile = dialog->profile();
    dialog.reset();
    // The whole file is read before any line is ticked: a bad file leaves
    // the document as it was.
    const statements::Statement statement = readWithProgress(this, path, format, profile);
    // Kept only once a file was read with it, so that a failed trial leaves
    // the profile that worked.
    if (statements::readByProfile(format))
        profiles.save(account, profile);
    const StatementMatch match = entry_->tickFromStatement(statement, path, profiles.chequeNumberColumn());
    StatementSummaryDialog summary(this, windowTitle(), match);
    summary.exec();
}

} // namespace redeem::cashing
