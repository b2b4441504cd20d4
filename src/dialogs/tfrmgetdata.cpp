/*
 * Runs a modal search over one of the caller's record sets and leaves SearchSource on the record
 * set that holds the accepted row. The caller sets the public fields between CreateInstance and
 * RunModal, so everything that depends on them waits for the first showEvent, which calls
 * FormActivate. A search turns the field box, match mode and text into a command for CDS_Query and
 * moves SearchSource to that result if it has rows; a reset moves it back. Commands report failure
 * by throwing, and runGuarded stands between them and Qt's event loop. Closing passes through
 * done(), which stores the settings.
 */
#include "dialogs/tfrmgetdata.h"

#include "dialogs/search_grid.h"
#include "dialogs/search_result_model.h"
#include "dialogs/search_statement.h"
#include "framework/skin.h"
#include "hostfiles/search_settings.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/ui/command_guard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

namespace redeem::dialogs {

namespace {

// A QPointer clears itself when the dialog is deleted, which is how Instance() turns null without
// any code here resetting it.
QPointer<TFrmgetdata> frmGetData;
// Changed by readSettings alone. Picking another field reaches the settings file through
// writeSettings but not this variable, until a later dialog reads the file.
int savedFieldIndex = 0;

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter; both must count.
bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

QString displayLabel(const data::FieldDef &field)
{
    return field.label.isEmpty() ? field.name : field.label;
}

} // namespace

TFrmgetdata *TFrmgetdata::CreateInstance(sql::Connection &connection, const QString &hostDirectory,
                                         ui::MessageBoxes &boxes)
{
    // The dialog has no parent, so its disposal rests on the deleteLater() in RunModal.
    frmGetData = new TFrmgetdata(connection, hostDirectory, boxes);
    return frmGetData;
}

TFrmgetdata *TFrmgetdata::Instance()
{
    return frmGetData;
}

int TFrmgetdata::SavedFieldIndex()
{
    return savedFieldIndex;
}

TFrmgetdata::TFrmgetdata(sql::Connection &connection, const QString &hostDirectory, ui::MessageBoxes &boxes)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      connection_(connection), hostDirectory_(hostDirectory), boxes_(boxes),
      CDS_Query(std::make_unique<data::RecordSet>(QStringLiteral("CDS_Query")))
{
    setObjectName(QStringLiteral("Frmgetdata"));
    setWindowTitle(QStringLiteral("資料查詢擷取"));
    framework::applySkin(this);
    CDS_Query->setReadOnly(true);
    // CDS_Query fetches its rows through this function. Statement text and parameter values stay
    // apart up to the connection, which is held by reference and so has to outlive the dialog.
    CDS_Query->setProvider([this](const data::ProviderCommand &command) {
        sql::Params params;
        for (auto it = command.parameters.cbegin(); it != command.parameters.cend(); ++it)
            params.set(it.key(), it.value());
        return connection_.query(command.text, params);
    });
    // Creates the controls that the rest of the constructor uses; setMatchMode would otherwise
    // meet a null radioButtons_.
    buildControls();
    setMatchMode(int(MatchMode::Anywhere));
    // The client area of the designed window; Qt centres a dialog without
    // a parent on the screen.
    resize(691, 381);
    ComboBox1->setFocus();
    // Leaving the match mode box means that focus goes from one of its radio buttons to another
    // control of this window. Moving between the radio buttons, or to another window or a message
    // box, does not count.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old && RadioGroup1->isAncestorOf(old) && now && now->window() == this &&
            !RadioGroup1->isAncestorOf(now))
            RadioGroup1Exit();
    });
}

TFrmgetdata::~TFrmgetdata()
{
    disconnect(focusWatch_);
}

bool TFrmgetdata::RunModal()
{
    accepted_ = false;
    exec();
    // Asked for here rather than while closing: a request made inside
    // exec()'s own loop could be honoured before exec() returns, and the
    // caller still reads the row through the dialog's result.
    deleteLater();
    return accepted_;
}

void TFrmgetdata::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (activated_)
        return;
    // Set before FormActivate runs, so that a further show event cannot fill the field lists and
    // create the record buttons a second time.
    activated_ = true;
    FormActivate();
}

// Two separately guarded steps: unreadable settings are reported, and the grid and field list are
// still set up.
void TFrmgetdata::FormActivate()
{
    runGuarded([this] { readSettings(); });
    runGuarded([this] {
        if (!SearchSource || !SearchDataSet)
            throw Error(QStringLiteral("資料查詢擷取: 沒有可查詢的資料。"));
        SearchSource->setRecordSet(SearchDataSet);
        gridModel_ = new SearchResultModel(SearchSource, this);
        gridModel_->setCommandRunner(
            [this](const std::function<void()> &command) { return runGuarded(command); });
        DBGrid1->setModel(gridModel_);
        // setModel() gives the view a new selection model, so the cursor can be tied to it only
        // afterwards.
        gridModel_->followCursor(DBGrid1->selectionModel());
        bindRecordButtons();
        // Entry n of ComboBox1 (label) and of ComboBox2 (field name) describe the same field.
        // SpeedButton1Click relies on this to turn the chosen position into a column.
        for (const data::FieldDef &field : SearchDataSet->fields()) {
            ComboBox1->addItem(displayLabel(field));
            ComboBox2 << field.name;
        }
    });
    // Chosen even when the list could not be filled: an index outside the
    // list then chooses nothing.
    ComboBox1->setCurrentIndex(savedFieldIndex >= 0 && savedFieldIndex < ComboBox1->count() ? savedFieldIndex
                                                                                            : -1);
    ComboBox1->setFocus();
}

void TFrmgetdata::readSettings()
{
    const std::optional<hostfiles::SearchSettings::Values> saved =
        hostfiles::SearchSettings(hostDirectory_, TableName).read();
    if (!saved)
        return;
    // Stored unchecked because the list is still empty here; FormActivate tests it after filling.
    // A saved 7 with five fields selects nothing.
    savedFieldIndex = saved->combo;
    // The radio buttons have ids 0 to 2 and -1 stands for none, so a stored 9 becomes 2 and a
    // stored -4 becomes -1.
    setMatchMode(std::clamp(saved->radio, -1, 2));
    Edit1->setText(saved->edit);
}

void TFrmgetdata::writeSettings()
{
    hostfiles::SearchSettings(hostDirectory_, TableName).write({selectedField(), matchMode(), Edit1->text()});
}

void TFrmgetdata::done(int result)
{
    // Every way of closing keeps the settings; a file that cannot be
    // written is reported and the dialog closes all the same.
    if (isVisible())
        runGuarded([this] { writeSettings(); });
    QDialog::done(result);
}

// Must be called through runGuarded, since each failed check leaves by an exception. All checks
// come before CDS_Query is touched, so a refused search keeps the earlier result.
void TFrmgetdata::SpeedButton1Click()
{
    if (ComboBox1->currentText().isEmpty()) {
        boxes_.notice(this, QStringLiteral("請選擇查詢條件!"));
        throw SilentAbort();
    }
    const int field = selectedField();
    if (field < 0)
        throw Error(
            QStringLiteral("「%1」不是查詢欄位，請從搜尋欄位選擇中選取。").arg(ComboBox1->currentText()));
    const int mode = matchMode();
    if (mode < 0)
        throw Error(QStringLiteral("請選擇比對方式:完全、字首或其中有。"));
    if (!SearchDataSet || !SearchSource)
        throw Error(QStringLiteral("資料查詢擷取: 沒有可查詢的資料。"));
    // The column comes from the caller's own fields, never from the text
    // typed into the field box.
    const data::ProviderCommand command =
        searchCommand(TableName, ComboBox2.value(field), SearchDataSet->fields(), MatchMode(mode),
                      Edit1->text(), ExtraClause);
    // The one record set serves all searches, so the previous result is closed before the new
    // command is set and opened.
    CDS_Query->close();
    CDS_Query->setCommand(command.text, command.parameters);
    CDS_Query->open();
    // With no rows SearchSource stays where it was: on the caller's record set, or on the now
    // empty CDS_Query if an earlier search had moved it there.
    if (!CDS_Query->isEmpty())
        SearchSource->setRecordSet(CDS_Query.get());
    else
        boxes_.notice(this, QStringLiteral("找不到該條件資料!"));
    retitleGrid();
}

// Maps field names to the labels in the field box, so that the columns of a search result carry
// the caller's wording.
void TFrmgetdata::retitleGrid()
{
    QHash<QString, QString> titles;
    for (int entry = 0; entry < ComboBox1->count() && entry < ComboBox2.size(); ++entry)
        titles.insert(ComboBox2[entry], ComboBox1->itemText(entry));
    if (gridModel_)
        gridModel_->setTitles(titles);
}

void TFrmgetdata::SpeedButton2Click()
{
    Edit1->clear();
    if (!SearchSource || !gridModel_)
        return;
    SearchSource->setRecordSet(SearchDataSet);
    const data::RecordSet *shown = gridModel_->recordSet();
    if (!shown)
        return;
    // The list follows the fields the grid now shows, entry by entry in
    // place, so the chosen position stays chosen.
    for (int column = 0; column < gridModel_->columnCount() && column < ComboBox1->count(); ++column) {
        // Grid columns need not follow field order. If column 0 shows field 2, entry 0 takes field
        // 2's label and name, both lists changing together.
        const data::FieldDef &field = shown->fields()[gridModel_->fieldOfColumn(column)];
        ComboBox1->setItemText(column, displayLabel(field));
        ComboBox2[column] = field.name;
    }
}

// Does nothing while text or field is missing, so tabbing through the box raises no notice.
void TFrmgetdata::RadioGroup1Exit()
{
    if (!Edit1->text().isEmpty() && !ComboBox1->currentText().isEmpty())
        runGuarded([this] { SpeedButton1Click(); });
}

void TFrmgetdata::acceptRow()
{
    // RunModal returns this flag, not exec()'s result, so an accepting path has to set it.
    accepted_ = true;
    done(QDialog::Accepted);
}

int TFrmgetdata::selectedField() const
{
    const QString text = ComboBox1->currentText();
    const int current = ComboBox1->currentIndex();
    // In an editable box the index can lag behind the typed text. With entry 1 current and the
    // label of entry 3 typed, the comparison fails and findText() gives 3. Where two fields share
    // a label, the current entry wins over the first match.
    if (current >= 0 && ComboBox1->itemText(current) == text)
        return current;
    return ComboBox1->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

int TFrmgetdata::matchMode() const
{
    // checkedId() is -1 when no button is checked, which SpeedButton1Click refuses.
    return radioButtons_->checkedId();
}

void TFrmgetdata::setMatchMode(int mode)
{
    if (QAbstractButton *button = radioButtons_->button(mode)) {
        button->setChecked(true);
        return;
    }
    // No mode at all: an exclusive group refuses to clear its last choice.
    radioButtons_->setExclusive(false);
    for (QAbstractButton *button : radioButtons_->buttons())
        button->setChecked(false);
    // Without this, later clicks could leave two modes checked at once.
    radioButtons_->setExclusive(true);
}

bool TFrmgetdata::runGuarded(const std::function<void()> &command)
{
    return ui::runGuarded(boxes_, this, command);
}

void TFrmgetdata::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the dialog from the field box only, and Enter belongs
    // to the control that has the focus; a focused button takes it as a click.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    if (isEnter(event)) {
        // QDialog's own handling would look for a default button on Enter and reject on Escape, so
        // neither key is passed on to it.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFrmgetdata::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // The box and its inner line edit are separate objects and both carry this filter, so either
    // may be the one watched.
    if (watched == ComboBox1 || watched == ComboBox1->lineEdit()) {
        if (isEnter(key)) {
            DBGrid1->setFocus();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            accepted_ = false;
            done(Rejected);
            return true;
        }
    } else if (watched == Edit1 && isEnter(key)) {
        if (!Edit1->text().isEmpty())
            runGuarded([this] { SpeedButton1Click(); });
        // Enter is consumed even when the text is empty and no search runs; otherwise it would
        // travel on to the dialog.
        return true;
    } else if (watched == DBGrid1 && isEnter(key)) {
        acceptRow();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace redeem::dialogs
