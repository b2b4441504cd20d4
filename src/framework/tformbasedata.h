#pragma once

#include "platform/data/data_source.h"
#include "platform/data/record_set.h"
#include "platform/ui/message_boxes.h"

#include <QDialog>
#include <memory>

class QFrame;
class QLabel;

namespace redeem::framework {

// The base of the suite's data-entry windows: the frame with its command-bar
// panel, side margins, content panel and status line, the data source the
// command bar follows, and the permission table the commands are gated by.
class TFormBaseData : public QDialog {
    Q_OBJECT

public:
    TFormBaseData(const QString &windowName, const QString &caption, const QString &hostDirectory,
                  ui::MessageBoxes &boxes);
    ~TFormBaseData() override;

    // Runs the creation handler; an error ends it at the step that failed
    // and is shown in the error box, and the window stays usable.
    void runFormCreate();

    // The value of `rightField` in the first permission row for
    // `windowName` (exact case); 0 when there is no row. Fails with the
    // permission table's error when it is not loaded or lacks the field.
    int GetPower(const QString &windowName, const QString &rightField) const;

    QString statusText() const;
    data::DataSource *DataSource1 = nullptr;

protected:
    // Creation step of the base window: loads "Power.dat" into `CDS_Power`.
    // A derived window runs this first and goes on only if it returned.
    virtual void FormCreate();
    // Runs on every close of the window, however it was started.
    virtual void FormClose() {}

    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

    const QString &hostDirectory() const { return hostDirectory_; }
    ui::MessageBoxes &boxes() const { return boxes_; }
    QFrame *clientPanel() const { return bsSkinPanel4; }
    QFrame *commandBar() const { return bsSkinPanel5; }

private:
    void buildFrame();
    void DataSource1StateChange(data::RecordSetState newState);

    QString hostDirectory_;
    ui::MessageBoxes &boxes_;
    std::unique_ptr<data::RecordSet> CDS_Power;
    QFrame *bsSkinPanel1 = nullptr;
    QFrame *bsSkinPanel5 = nullptr;
    QFrame *bsSkinPanel2 = nullptr;
    QFrame *bsSkinPanel3 = nullptr;
    QFrame *bsSkinPanel4 = nullptr;
    QLabel *bsSkinStatusPanel1 = nullptr;
    bool closing_ = false;
};

} // namespace redeem::framework
