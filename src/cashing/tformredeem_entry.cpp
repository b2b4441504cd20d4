// The cashing window's side of document entry: the header display, the date
// box, the keys of the listed controls and the line grid's ticking.

#include "cashing/line_grid_model.h"
#include "cashing/tformredeem.h"
#include "cashing/tick_cell_delegate.h"
#include "dialogs/tformgetdate.h"
#include "platform/error.h"
#include "platform/text/date_text.h"
#include "platform/ui/context_menu_access.h"
#include "platform/ui/data_lookup_combo.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace redeem::cashing {
namespace {

const QString wrongDateWarning = QStringLiteral("日期格式錯誤..!");
const QString notEditingWarning = QStringLiteral("請先進入修改狀態..!");
// The masked edit's own refusal of a date whose year is not filled in.
const QString maskRefusal = QStringLiteral("Invalid input value.  Use escape key to abandon changes");
// Unfilled places of the date box are shown as this character.
constexpr QChar maskBlank = u'_';

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Focus that moves within the window, as opposed to the window losing it to
// another window, a box or a menu.
bool focusMovesWithinWindow(const QFocusEvent *focus)
{
    const Qt::FocusReason reason = focus->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

} // namespace

void TFormRedeem::connectEntry()
{
    entry_->setCashingDateShown([this](const QString &date) { setMaskEdit1Text(date); });
    connect(DataSource1, &data::DataSource::dataChanged, this, &TFormRedeem::scheduleHeaderDisplay);
    connect(DataSource1, &data::DataSource::stateChanged, this, &TFormRedeem::scheduleHeaderDisplay);
    connect(DataSource1, &data::DataSource::stateChanged, this, &TFormRedeem::prepareSaveAhead);

    // Year places must be filled, month and day places may stay blank; the
    // separator is the user's regional one.
    QLineEdit *dateBox = content_.MaskEdit1;
    const QString separator = QStringLiteral("\\") + text::dateSeparator();
    dateBox->setInputMask(QStringLiteral("9999") + separator + QStringLiteral("00") + separator +
                          QStringLiteral("00;") + maskBlank);
    dateBox->installEventFilter(this);
    connect(content_.SpeedButton3, &QToolButton::clicked, this,
            [this] { runCommand([this] { SpeedButton3Click(); }); });

    for (QWidget *control :
         {static_cast<QWidget *>(content_.wwDBLookupCombo1), static_cast<QWidget *>(content_.DBEdit1),
          static_cast<QWidget *>(content_.DBEdit2), static_cast<QWidget *>(content_.DBEdit3),
          static_cast<QWidget *>(content_.DBEdit4), static_cast<QWidget *>(content_.DBEdit5)})
        control->installEventFilter(this);

    QTableView *grid = content_.bsSkinDBGrid1;
    grid->installEventFilter(this);
    grid->setItemDelegate(new TickCellDelegate(CheckedGlyph, UncheckedGlyph, CellBackground, grid));
    connect(grid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        runCommand([this, index] { bsSkinDBGrid1CellClick(index); });
    });
    content_.lineModel->setCashedIn([this](const QString &chkId) { return entry_->cashedIn(chkId); });

    // A batch of several hundred cheques is ticked in one step, from the
    // grid's context menu or by its keys while the grid has the focus.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    const struct {
        const char *name;
        QString caption;
        QKeySequence keys;
        bool ticked;
    } batchTicks[] = {
        {"ActionTickAll", QStringLiteral("全部勾選"), QKeySequence(Qt::CTRL | Qt::Key_A), true},
        {"ActionUntickAll", QStringLiteral("全部取消勾選"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
         false},
    };
    for (const auto &batch : batchTicks) {
        auto *action = new QAction(batch.caption, grid);
        action->setObjectName(QString::fromLatin1(batch.name));
        action->setShortcut(batch.keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, [this, grid, ticked = batch.ticked] {
            ui::runAfterContextMenu(
                grid, [this, ticked] { runCommand([this, ticked] { entry_->setAllTicks(ticked); }); });
        });
        grid->addAction(action);
    }
    addStatementAction(grid);
    ui::showContextMenuToAssistiveTools(grid);
}

void TFormRedeem::scheduleHeaderDisplay()
{
    // A command assigns many header fields in a row; the display and its
    // two look-ups follow once, when the command has ended.
    if (headerDisplayPending_)
        return;
    headerDisplayPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Shown meanwhile, with everything the command changed.
        if (!headerDisplayPending_)
            return;
        headerDisplayPending_ = false;
        runCommand([this] { DataSource1DataChange(); });
    });
}

void TFormRedeem::prepareSaveAhead()
{
    // Once a document is being entered or edited, in an idle turn after the
    // command: the save's statements are prepared once for the window.
    if (savePreparedAhead_ || !recordSets_->CDS_RedeemMaster().isEditing())
        return;
    savePreparedAhead_ = true;
    QTimer::singleShot(0, this, [this] { saving_->prepareAhead(); });
}

void TFormRedeem::DataSource1DataChange()
{
    if (recordSets_->CDS_RedeemMaster().isOpen())
        showHeader(lookUpHeader());
}

HeaderLookup TFormRedeem::lookUpHeader()
{
    return lookups_->find(recordSets_->CDS_RedeemMaster().asString(QStringLiteral("DEP_NO")),
                          currentDocumentNumber());
}

void TFormRedeem::showHeader(const HeaderLookup &found)
{
    // What a showing still waiting would show: it has nothing to add.
    headerDisplayPending_ = false;
    data::RecordSet &master = recordSets_->CDS_RedeemMaster();
    if (master.state() == data::RecordSetState::Browse)
        setMaskEdit1Text(master.asString(QStringLiteral("BILL_DATE")));
    content_.Edit1->setText(found.departmentName);
    content_.ED_SourceID->setText(found.voucher.number);
    content_.ED_SourceMark->setText(found.voucher.summary);
}

QString TFormRedeem::maskEdit1Text() const
{
    QString text = content_.MaskEdit1->displayText();
    text.replace(maskBlank, u' ');
    return text;
}

void TFormRedeem::setMaskEdit1Text(const QString &text)
{
    QString shown = text;
    shown.replace(u' ', maskBlank);
    content_.MaskEdit1->setText(shown);
    content_.MaskEdit1->setModified(false);
    // What the window shows is what Escape goes back to.
    maskEdit1TextOnEntry_ = maskEdit1Text();
}

bool TFormRedeem::eventFilter(QObject *watched, QEvent *event)
{
    QLineEdit *dateBox = content_.MaskEdit1;
    if (watched == content_.bsSkinDBGrid1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isEnter(key)) {
            bsSkinDBGrid1KeyPress(key);
            return true;
        }
        if (key->key() == Qt::Key_Space) {
            runCommand([this, key] { bsSkinDBGrid1KeyDown(key); });
            // The grid has no in-place editor: Space does nothing else.
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            runCommand([this] { deleteCurrentLine(); });
            return true;
        }
        if (leavesLineGrid(key)) {
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        return false;
    }
    // A box still holding typed text was not left: the focus came back
    // after a refusal or a box, and the text to restore stays the one shown
    // when the clerk entered it.
    if (watched == dateBox && event->type() == QEvent::FocusIn && !dateBox->isModified())
        maskEdit1TextOnEntry_ = maskEdit1Text();
    if (watched == dateBox && event->type() == QEvent::FocusOut &&
        focusMovesWithinWindow(static_cast<QFocusEvent *>(event))) {
        // Runs once the focus has moved, so that a refusal can take it back.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                runCommand([this] { MaskEdit1Exit(); });
        });
    }
    if (event->type() == QEvent::KeyPress && watched != content_.bsSkinDBGrid1) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == dateBox && key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            blankMaskEdit1Place();
            return true;
        }
        if (watched == dateBox && key->key() == Qt::Key_Escape) {
            // Escape abandons what was typed into the date box, blanks
            // back in their places.
            setMaskEdit1Text(maskEdit1TextOnEntry_);
        }
        FormKeyDown(key);
    }
    return TFormBaseData::eventFilter(watched, event);
}

bool TFormRedeem::leavesLineGrid(const QKeyEvent *key) const
{
    // Tab moves between the grid's cells, but the grid is no trap: Ctrl+Tab
    // leaves it from any cell, and Tab goes on past its last cell (Shift+Tab
    // back past its first) to the window's next field instead of starting
    // over at the top.
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    const bool backward = key->key() == Qt::Key_Backtab ||
                          (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (!forward && !backward)
        return false;
    if (key->modifiers() & Qt::ControlModifier)
        return true;
    const QTableView *grid = content_.bsSkinDBGrid1;
    const QModelIndex current = grid->currentIndex();
    const int rows = grid->model()->rowCount();
    const int columns = grid->model()->columnCount();
    if (!current.isValid())
        return false;
    return forward ? current.row() == rows - 1 && current.column() == columns - 1
                   : current.row() == 0 && current.column() == 0;
}

void TFormRedeem::blankMaskEdit1Place()
{
    // A blank typed into the date box leaves the place unfilled, as the
    // suite's masked edits do, so "2024/ 5/ 7" can be typed as it reads.
    QLineEdit *dateBox = content_.MaskEdit1;
    if (dateBox->hasSelectedText())
        dateBox->del();
    const QString shown = dateBox->displayText();
    if (dateBox->cursorPosition() < shown.size() &&
        shown.at(dateBox->cursorPosition()) == text::dateSeparator())
        dateBox->cursorForward(false);
    if (dateBox->cursorPosition() >= shown.size())
        return;
    dateBox->del();
    dateBox->cursorForward(false);
}

void TFormRedeem::keyPressEvent(QKeyEvent *event)
{
    // Keys reach the window itself only while no control has the focus;
    // those that a control left unhandled are not the window's to move on.
    QWidget *focused = focusWidget();
    if (!focused || focused == this)
        FormKeyDown(event);
    TFormBaseData::keyPressEvent(event);
}

void TFormRedeem::FormKeyDown(QKeyEvent *event)
{
    if (isEnter(event))
        focusNextPrevChild(true);
    else if (event->key() == Qt::Key_Escape)
        focusNextPrevChild(false);
}

void TFormRedeem::MaskEdit1Exit()
{
    QLineEdit *dateBox = content_.MaskEdit1;
    if (dateBox->isModified() && !dateBox->hasAcceptableInput()) {
        QApplication::beep();
        dateBox->setFocus();
        throw Error(maskRefusal);
    }
    const QString typed = maskEdit1Text();
    if (!text::readDate(typed))
        refuseMaskEdit1Exit(wrongDateWarning);
    data::RecordSet &master = recordSets_->CDS_RedeemMaster();
    if (!master.isEditing()) {
        boxes().warning(this, notEditingWarning);
        dateBox->setFocus();
        return;
    }
    try {
        master.setValue(QStringLiteral("BILL_DATE"), typed);
    } catch (...) {
        refuseMaskEdit1Exit(wrongDateWarning);
    }
    dateBox->setModified(false);
}

void TFormRedeem::refuseMaskEdit1Exit(const QString &warning)
{
    boxes().warning(this, warning);
    content_.MaskEdit1->setFocus();
    throw SilentAbort();
}

void TFormRedeem::SpeedButton3Click()
{
    data::RecordSet &master = recordSets_->CDS_RedeemMaster();
    if (!master.isEditing())
        return;
    dialogs::TFormGetDate *picker = dialogs::TFormGetDate::CreateInstance();
    if (!picker->RunModal())
        return;
    const QString format = QStringLiteral("YYYY/MM/DD");
    master.setValue(QStringLiteral("BILL_DATE"), picker->DateText(format));
    setMaskEdit1Text(picker->DateText(format));
}

void TFormRedeem::bsSkinDBGrid1CellClick(const QModelIndex &index)
{
    if (index.isValid() && content_.lineModel->isTickColumn(index.column()))
        entry_->toggleTick();
}

void TFormRedeem::bsSkinDBGrid1KeyDown(QKeyEvent *event)
{
    const QModelIndex current = content_.bsSkinDBGrid1->currentIndex();
    if (event->key() == Qt::Key_Space &&
        content_.lineModel->isTickColumn(current.isValid() ? current.column() : -1))
        entry_->toggleTick();
}

void TFormRedeem::deleteCurrentLine()
{
    // The grid's own delete, after its confirmation: the line leaves the
    // working copy only, and the totals wait for the next tick.
    data::RecordSet &lines = recordSets_->CDS_RedeemSub();
    if (!lines.isOpen() || lines.isEmpty())
        return;
    if (boxes().confirm(this, QStringLiteral("Delete record?")) == ui::ResultYes)
        lines.deleteRecord();
}

void TFormRedeem::bsSkinDBGrid1KeyPress(QKeyEvent *)
{
    // Enter moves the grid's cell cursor on as Tab does.
    QCoreApplication::postEvent(content_.bsSkinDBGrid1,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

} // namespace redeem::cashing
