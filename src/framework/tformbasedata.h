#pragma once

#include "platform/data/data_source.h"
#include "platform/data/record_set.h"
#include "platform/ui/message_boxes.h"

#include <QDialog>
#include <functional>
#include <memory>

class QActionGroup;
class QFrame;
class QLabel;
class QTimer;
class QToolButton;

namespace redeem::framework {

class DataCommandButton;

// The base of the suite's data-entry windows: the frame with its command bar
// bound to one record set through `DataSource1`, the function keys, the
// permission gate in front of the commands, the browse-right check when the
// window is shown, the status line following the record set's state, and the
// rule that turns the mouse wheel into arrow keys.
class TFormBaseData : public QDialog {
    Q_OBJECT

  public:
    TFormBaseData(const QString &windowName, const QString &caption, const QString &hostDirectory,
                  ui::MessageBoxes &boxes);
    ~TFormBaseData() override;

    // Runs the creation handler; an error ends it at the step that failed
    // and is shown in the error box, and the window stays usable.
    void runFormCreate();

    // The value of `rightField` in the first permission row whose window
    // name is `windowName` (exact case, whole text), read as an integer; 0
    // when there is no such row or the value is empty. Fails with the
    // permission table's error when it is not loaded or lacks the field.
    int GetPower(const QString &windowName, const QString &rightField);

    QString statusText() const;

    data::DataSource *DataSource1 = nullptr;

  protected:
    // Creation step: loads "Power.dat" into `CDS_Power`. A derived window
    // runs this first and goes on only if it returned.
    virtual void FormCreate();
    // Runs once, on whichever close of the window comes first.
    virtual void FormClose() {}

    // Search, print and approve check their right here; a derived window
    // adds its command after calling these, and only if they returned.
    virtual void SpeedButton1Click();
    virtual void SpeedButton2Click();
    virtual void SpeedButtonAClick();

    // Unless the window's own right `rightField` is 1: shows "權限不足...!"
    // and ends the running command with a silent abort.
    void requireRight(const QString &rightField);
    // Runs a command that came from the event loop, reporting its failure
    // in the error box; returns whether it ran to its end. `operation` names
    // the command as the clerk gave it (a button's caption), for the
    // diagnostic log; a command run inside another keeps the outer's name.
    bool runCommand(const std::function<void()> &command, const QString &operation = {});

  public:
    // The command running now, as runCommand named it; empty between them.
    const QString &currentOperation() const { return currentOperation_; }

  protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

    const QString &hostDirectory() const { return hostDirectory_; }
    ui::MessageBoxes &boxes() const { return boxes_; }
    QFrame *clientPanel() const { return bsSkinPanel4; }
    QFrame *commandBar() const { return bsSkinPanel5; }

    DataCommandButton *dbSBtnNew1 = nullptr;
    DataCommandButton *dbSBtnDelete1 = nullptr;
    DataCommandButton *dbSBtnEdit = nullptr;
    DataCommandButton *dbSBtnSave = nullptr;
    DataCommandButton *dbSBtnCancel = nullptr;
    DataCommandButton *dbSBtnRefresh = nullptr;
    DataCommandButton *dbSBtnFirst = nullptr;
    DataCommandButton *dbSBtnPrior = nullptr;
    DataCommandButton *dbSBtnNext = nullptr;
    DataCommandButton *dbSBtnLast = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButtonA = nullptr;
    QToolButton *SpeedButtonN = nullptr;

  private:
    void buildFrame();
    void buildCommandBar();
    void buildActionList();
    void centreOnScreen();
    void clickPlainButton(void (TFormBaseData::*handler)(), const QString &caption);

    void FormShow();
    void Timer1Timer();
    void DataSource1StateChange(data::RecordSetState newState);
    void SpeedButtonNClick();

    QString hostDirectory_;
    ui::MessageBoxes &boxes_;
    QString currentOperation_;
    std::unique_ptr<data::RecordSet> CDS_Power;
    QFrame *bsSkinPanel1 = nullptr;
    QFrame *bsSkinPanel5 = nullptr;
    QFrame *bsSkinPanel2 = nullptr;
    QFrame *bsSkinPanel3 = nullptr;
    QFrame *bsSkinPanel4 = nullptr;
    QLabel *bsSkinStatusPanel1 = nullptr;
    QActionGroup *ActionList1 = nullptr;
    QTimer *Timer1 = nullptr;
    bool closing_ = false;
};

} // namespace redeem::framework
