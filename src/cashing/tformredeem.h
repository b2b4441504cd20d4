#pragma once

#include "cashing/document_entry.h"
#include "cashing/document_numbering.h"
#include "cashing/document_record_sets.h"
#include "cashing/document_saving.h"
#include "cashing/header_lookups.h"
#include "cashing/redeem_content.h"
#include "cashing/redeem_environment.h"
#include "framework/tformbasedata.h"

#include <QPixmap>
#include <memory>

class QAction;
class QCheckBox;
class QKeyEvent;
class QKeySequence;
class QMenu;
class QModelIndex;
class QToolButton;

namespace redeem::ui {
class MenuButton;
}
namespace redeem::handoff {
class VoucherTransfer;
}
namespace redeem::sql {
class Connection;
}

namespace redeem::cashing {

// The note-cashing document window "應付票據批次兌現" (`FormRedeem`).
// Building it connects the first database connection and opens the
// document's record sets; a failure there means the window cannot exist.
class TFormRedeem : public framework::TFormBaseData {
    Q_OBJECT

  public:
    // The number of the document shown: a new one's provisional number,
    // empty with no document at all.
    QString currentDocumentNumber() const;
    static constexpr const char *windowName = "FormRedeem";
    static const QString caption;

    explicit TFormRedeem(RedeemEnvironment environment);
    ~TFormRedeem() override;

    DocumentRecordSets &recordSets() { return *recordSets_; }
    DocumentEntry &entry() { return *entry_; }
    DocumentSaving &saving() { return *saving_; }
    // The next document number of a date from the counter table.
    QString GetNextBillId(const QString &tableName, const QString &date)
    {
        return numbering_->GetNextBillId(tableName, date);
    }
    sql::Connection &SQLConnection1() { return *connection1_; }
    // The connection of the explicit transactions, connected on first use.
    sql::Connection &SQLConnection2();

    // The voucher step of the current document: hands it to the voucher
    // program with the accounting link on, removes its voucher with the
    // link off, and shows the voucher again either way.
    void TransferVoucher();
    // Shows the number and summary of the current document's voucher.
    void SpeedButton8Click();
    void SpeedButton13Click();

    const RedeemContent &content() const { return content_; }
    QCheckBox *CheckBox1 = nullptr;
    QPixmap CheckedGlyph;
    QPixmap UncheckedGlyph;
    QPixmap CellBackground;

  protected:
    void FormCreate() override;
    void FormClose() override;
    void SpeedButton2Click() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void registerWindow();
    void loadPictures();
    void applyAccountingLink();
    void buildContent();
    void wwDBLookupCombo1BeforeDropDown();
    void wwDBLookupCombo3BeforeDropDown();
    void connectHandOffs();

    // The search commands (tformredeem_search.cpp).
    void buildSearchMenu();
    void N8Click();
    void N9Click();
    // Runs the search dialog on `searched` and moves the headers to the
    // document of the accepted row.
    void searchAndLocate(data::RecordSet &searched, const QString &tableName);

    // Keys of the buttons that take no focus (tformredeem_keyboard.cpp).
    void connectKeyboard();
    void addButtonKeys(QToolButton *button, const QKeySequence &keys, const std::function<void()> &command);
    void SpeedButton8Keys();

    // Document entry (tformredeem_entry.cpp).
    void connectEntry();
    void scheduleHeaderDisplay();
    void prepareSaveAhead();
    void DataSource1DataChange();
    // The department's name and the document's voucher, looked up.
    HeaderLookup lookUpHeader();
    // The header's date and what `found` holds, shown now.
    void showHeader(const HeaderLookup &found);
    void FormKeyDown(QKeyEvent *event);
    void MaskEdit1Exit();
    void refuseMaskEdit1Exit(const QString &warning);
    void SpeedButton3Click();
    void bsSkinDBGrid1CellClick(const QModelIndex &index);
    void bsSkinDBGrid1KeyDown(QKeyEvent *event);
    void bsSkinDBGrid1KeyPress(QKeyEvent *event);
    // Whether a Tab key in the line grid hands the focus on to the window.
    bool leavesLineGrid(const QKeyEvent *key) const;
    void deleteCurrentLine();
    // Ticking from a bank statement (tformredeem_statement.cpp).
    void addStatementAction(QWidget *grid);
    void enableStatementAction();
    void tickFromStatement();
    // The date box's text with every unfilled place read as a blank.
    QString maskEdit1Text() const;
    void setMaskEdit1Text(const QString &text);
    void blankMaskEdit1Place();

    RedeemEnvironment env_;
    std::unique_ptr<sql::Connection> connection1_;
    std::unique_ptr<sql::Connection> connection2_;
    std::unique_ptr<DocumentRecordSets> recordSets_;
    std::unique_ptr<DocumentEntry> entry_;
    std::unique_ptr<HeaderLookups> lookups_;
    std::unique_ptr<DocumentNumbering> numbering_;
    std::unique_ptr<DocumentSaving> saving_;
    std::shared_ptr<os::ProgramLauncher> programs_;
    std::unique_ptr<handoff::VoucherTransfer> voucherTransfer_;
    data::DataSource *DataSource2 = nullptr;
    data::DataSource *accountSource_ = nullptr;
    data::DataSource *departmentSource_ = nullptr;
    // Used only by the search commands, to hand the dialog a binding.
    data::DataSource *DS_Search = nullptr;
    ui::MenuButton *bsSkinMenuSpeedButton2 = nullptr;
    QMenu *bsSkinPopupMenu3 = nullptr;
    QAction *N8 = nullptr;
    QAction *N9 = nullptr;
    QAction *ActionTickStatement = nullptr;
    RedeemContent content_;
    bool headerDisplayPending_ = false;
    bool savePreparedAhead_ = false;
    // The date box's text when it took the focus, for Escape to restore.
    QString maskEdit1TextOnEntry_;
};

} // namespace redeem::cashing
