// The cashing window's side of ticking from a bank statement: the command
// beside 全部勾選, the dialog that names the file, and the summary after.

#include "cashing/statement_dialog.h"
#include "cashing/statement_matching.h"
#include "cashing/statement_summary_dialog.h"
#include "cashing/tformredeem.h"
#include "platform/ui/context_menu_access.h"
#include "statements/csv_profile.h"
#include "statements/statement_reading.h"

#include <QAction>

#include <memory>

namespace redeem::cashing {

void TFormRedeem::addStatementAction(QWidget *grid)
{
    ActionTickStatement = new QAction(QStringLiteral("依對帳單勾選…"), grid);
    ActionTickStatement->setObjectName(QStringLiteral("ActionTickStatement"));
    ActionTickStatement->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    ActionTickStatement->setShortcutContext(Qt::WindowShortcut);
    connect(ActionTickStatement, &QAction::triggered, this, [this, grid] {
        ui::runAfterContextMenu(grid, [this] { runCommand([this] { tickFromStatement(); }); });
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
    const statements::Statement statement = statements::readStatement(path, format, profile);
    // Kept only once a file was read with it, so that a failed trial leaves
    // the profile that worked.
    if (statements::readByProfile(format))
        profiles.save(account, profile);
    const StatementMatch match = entry_->tickFromStatement(statement, path);
    StatementSummaryDialog summary(this, windowTitle(), match);
    summary.exec();
}

} // namespace redeem::cashing
