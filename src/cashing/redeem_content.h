#pragma once

#include "platform/ui/command_runner.h"

#include <QString>

class QCheckBox;
class QFrame;
class QLineEdit;
class QTableView;
class QToolButton;
class QWidget;

namespace redeem::data {
class DataSource;
}

namespace redeem::ui {
class DataLookupCombo;
class DataMemo;
} // namespace redeem::ui

namespace redeem::cashing {

class LineGridModel;

// The controls of the cashing window's content area: the header panel with
// the date, number, account and department, the line grid, and the footer
// with the remark, the accounting-link box, the voucher boxes and the totals.
struct RedeemContent {
    QFrame *headerPanel = nullptr;
    QFrame *linePanel = nullptr;
    QFrame *footerPanel = nullptr;

    QLineEdit *MaskEdit1 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QLineEdit *DBEdit1 = nullptr;
    QLineEdit *DBEdit2 = nullptr;
    ui::DataLookupCombo *wwDBLookupCombo1 = nullptr;
    QLineEdit *DBEdit3 = nullptr;
    QLineEdit *DBEdit4 = nullptr;
    QLineEdit *DBEdit5 = nullptr;
    ui::DataLookupCombo *wwDBLookupCombo3 = nullptr;
    QLineEdit *Edit1 = nullptr;

    QTableView *bsSkinDBGrid1 = nullptr;
    LineGridModel *lineModel = nullptr;

    ui::DataMemo *DBMemo1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QLineEdit *ED_SourceID = nullptr;
    QLineEdit *ED_SourceMark = nullptr;
    QToolButton *SpeedButton8 = nullptr;
    QToolButton *SpeedButton13 = nullptr;
    QLineEdit *DBEdit6 = nullptr;
    QLineEdit *DBEdit7 = nullptr;
    QLineEdit *DBEdit8 = nullptr;
};

// Builds the content into `client` (770 x 413), bound to the header source,
// the line source and the two look-up sources.
RedeemContent buildRedeemContent(QWidget *client, data::DataSource *header, data::DataSource *lines,
                                 data::DataSource *accounts, data::DataSource *departments,
                                 const ui::CommandRunner &runner);

} // namespace redeem::cashing
