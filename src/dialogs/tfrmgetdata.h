#pragma once

#include "platform/data/data_source.h"
#include "platform/data/record_set.h"
#include "platform/ui/message_boxes.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace redeem::sql {
class Connection;
}

namespace redeem::framework {
class DataCommandButton;
}

namespace redeem::dialogs {

class SearchGrid;
class SearchResultModel;

// The record search dialog "資料查詢擷取": the caller hands it one of its
// record sets and the table behind it; the clerk picks a field, a match
// mode and a text, browses the matching rows and accepts one, which the
// caller then reads through `SearchSource`. It knows nothing of what the
// records mean. Each use takes a fresh dialog, which disposes of itself
// once the caller has read it.
class TFrmgetdata : public QDialog {
    Q_OBJECT

  public:
    // Creates a fresh dialog whose searches run on `connection` and whose
    // settings live in the host directory's "Search.ini", and makes it the
    // one that Instance() names. The connection must stay open while the
    // dialog runs.
    static TFrmgetdata *CreateInstance(sql::Connection &connection, const QString &hostDirectory,
                                       ui::MessageBoxes &boxes);
    // The dialog CreateInstance made last; null once it has been disposed.
    static TFrmgetdata *Instance();
    // The field position the last dialog read from "Search.ini"; kept for
    // the module's lifetime, so a later table without saved settings starts
    // on it too.
    static int SavedFieldIndex();
    ~TFrmgetdata() override;

    // Set by the caller before RunModal. The dialog points `SearchSource` at
    // `SearchDataSet` or at its own result; the caller reads the accepted
    // row through it.
    data::DataSource *SearchSource = nullptr;
    QString ExtraClause;
    QString TableName;
    data::RecordSet *SearchDataSet = nullptr;

    // Shows the dialog modally and returns Accepted(). Disposal is asked for
    // on the way out, so the caller reads the row before its handler returns
    // to the event loop.
    bool RunModal();
    bool Accepted() const { return accepted_; }

  protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

  private:
    TFrmgetdata(sql::Connection &connection, const QString &hostDirectory, ui::MessageBoxes &boxes);

    // Layout (tfrmgetdata_layout.cpp).
    void buildControls();
    void buildTopBand(QWidget *band);
    void buildBottomBand(QWidget *band);
    void bindRecordButtons();

    void FormActivate();
    void readSettings();
    void writeSettings();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void RadioGroup1Exit();
    void acceptRow();
    void retitleGrid();
    // The entry the field box's text selects; -1 when the text names none.
    int selectedField() const;
    int matchMode() const;
    void setMatchMode(int mode);
    bool runGuarded(const std::function<void()> &command);

    sql::Connection &connection_;
    QString hostDirectory_;
    ui::MessageBoxes &boxes_;
    bool accepted_ = false;
    bool activated_ = false;
    // Watches the application's focus for leaving the match mode box; cut
    // first on disposal, since destroying the controls moves the focus too.
    QMetaObject::Connection focusWatch_;
    std::unique_ptr<data::RecordSet> CDS_Query;

    QLabel *Label1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    // The field names paired with the field box's labels, never shown.
    QStringList ComboBox2;
    QGroupBox *RadioGroup1 = nullptr;
    QButtonGroup *radioButtons_ = nullptr;
    QLineEdit *Edit1 = nullptr;
    QWidget *topBand_ = nullptr;
    framework::DataCommandButton *dbSBtnFirst = nullptr;
    framework::DataCommandButton *dbSBtnPrior = nullptr;
    framework::DataCommandButton *dbSBtnNext = nullptr;
    framework::DataCommandButton *dbSBtnLast = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    SearchGrid *DBGrid1 = nullptr;
    SearchResultModel *gridModel_ = nullptr;
    QPushButton *BTCMDOK = nullptr;
    QPushButton *BDCMDNOT = nullptr;
};

} // namespace redeem::dialogs
