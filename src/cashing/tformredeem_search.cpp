// The cashing window's two search commands, behind the small menu button
// over 查詢F1: find a document by its header or by one of its lines.

#include "cashing/tformredeem.h"
#include "dialogs/tfrmgetdata.h"
#include "platform/ui/menu_button.h"

#include <QAction>
#include <QFrame>
#include <QMenu>

namespace redeem::cashing {

void TFormRedeem::buildSearchMenu()
{
    DS_Search = new data::DataSource(nullptr, this);
    bsSkinPopupMenu3 = new QMenu(this);
    bsSkinPopupMenu3->setObjectName(QStringLiteral("bsSkinPopupMenu3"));
    N8 = bsSkinPopupMenu3->addAction(QStringLiteral("主檔查詢"));
    N8->setObjectName(QStringLiteral("N8"));
    N9 = bsSkinPopupMenu3->addAction(QStringLiteral("子檔查詢"));
    N9->setObjectName(QStringLiteral("N9"));
    connect(N8, &QAction::triggered, this, [this] { runCommand([this] { N8Click(); }); });
    connect(N9, &QAction::triggered, this, [this] { runCommand([this] { N9Click(); }); });

    bsSkinMenuSpeedButton2 = new ui::MenuButton(commandBar());
    bsSkinMenuSpeedButton2->setObjectName(QStringLiteral("bsSkinMenuSpeedButton2"));
    bsSkinMenuSpeedButton2->setAccessibleName(QStringLiteral("查詢選單"));
    bsSkinMenuSpeedButton2->setGeometry(452, 0, 46, 25);
    bsSkinMenuSpeedButton2->setMenu(bsSkinPopupMenu3);
    bsSkinMenuSpeedButton2->setAutoRaise(true);
    bsSkinMenuSpeedButton2->setCursor(Qt::PointingHandCursor);
    // Like the rest of the bar it takes no focus, so a control being edited
    // keeps it; the keyboard opens the menu with its own key.
    bsSkinMenuSpeedButton2->setFocusPolicy(Qt::NoFocus);
    // It lies over the picture and caption of 查詢F1: pointed at, it shows
    // its outline only and leaves them in view.
    bsSkinMenuSpeedButton2->setStyleSheet(QStringLiteral(
        "QToolButton#bsSkinMenuSpeedButton2 { background: transparent; border: 1px solid transparent; }"
        "QToolButton#bsSkinMenuSpeedButton2:hover, QToolButton#bsSkinMenuSpeedButton2:pressed"
        " { background: transparent; border-color: #6f98cc; }"));
    // Over the upper part of 查詢F1, whose lower part stays clickable.
    bsSkinMenuSpeedButton2->raise();
}

void TFormRedeem::N8Click()
{
    searchAndLocate(recordSets_->CDS_RedeemMaster(), QStringLiteral("REDEEM_MASTER"));
}

void TFormRedeem::N9Click()
{
    searchAndLocate(recordSets_->CDS_RedeemSub(), QStringLiteral("REDEEM_SUB"));
}

void TFormRedeem::searchAndLocate(data::RecordSet &searched, const QString &tableName)
{
    DS_Search->setRecordSet(&searched);
    dialogs::TFrmgetdata *dialog =
        dialogs::TFrmgetdata::CreateInstance(SQLConnection1(), hostDirectory(), boxes());
    dialog->SearchSource = DS_Search;
    dialog->TableName = tableName;
    dialog->SearchDataSet = &searched;
    if (!dialog->RunModal())
        return;
    // The row the dialog's grid stands on: a found row, or the window's own
    // record when no search found any. The dialog is disposed of only after
    // this handler has returned.
    const data::RecordSet *chosen = DS_Search->recordSet();
    const QString documentNumber = chosen ? chosen->asString(QStringLiteral("MASTERBILLID")) : QString();
    // A document the window has not loaded is not there to move to; the
    // window then stays where it is.
    recordSets_->CDS_RedeemMaster().locate(QStringLiteral("MASTERBILLID"), documentNumber);
}

} // namespace redeem::cashing
