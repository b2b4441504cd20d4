/*
 * Builds the controls of the cashing window's content area at fixed pixel positions and ties them
 * to the data sources handed in. buildRedeemContent() makes three panels, has one function fill
 * each of them and store the controls in a shared RedeemContent, and sets the tab order last, when
 * the controls of all three exist. Small helpers give the controls their object names, places,
 * captions and screen-reader names. Qt parents own the widgets, so the returned struct holds plain
 * pointers that are valid only while the client widget keeps its children.
 */
#include "cashing/redeem_content.h"

#include "cashing/line_grid_model.h"
#include "platform/ui/data_line_edit.h"
#include "platform/ui/data_lookup_combo.h"
#include "platform/ui/data_memo.h"
#include "platform/ui/record_set_model.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

namespace redeem::cashing {
namespace {

const QString readOnlyLook = QStringLiteral("background-color: rgb(217, 217, 255);");

QFrame *panel(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setGeometry(geometry);
    return frame;
}

// The text is read as UTF-8, which the Chinese captions need. With mingFont the families are tried
// in the order listed, and the size is set in pixels so that the glyphs fit the 13-pixel boxes at
// any screen resolution.
QLabel *label(QWidget *parent, const char *text, const QRect &geometry, bool mingFont = false)
{
    auto *caption = new QLabel(QString::fromUtf8(text), parent);
    caption->setGeometry(geometry);
    if (mingFont) {
        QFont font(QStringLiteral("細明體"));
        font.setFamilies(
            {QStringLiteral("細明體"), QStringLiteral("AR PL UMing TW"), QStringLiteral("AR PL UMing CN")});
        font.setPixelSize(13);
        caption->setFont(font);
    }
    return caption;
}

// Returns the control in its own type, so that a caller can store a look-up combo or a memo in its
// typed member without a cast.
template <typename Control>
Control *place(Control *control, const char *name, const QRect &geometry, QLabel *caption)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    if (caption) {
        // Captions are padded with blanks to line up on screen; simplified() shrinks each run to
        // one, so "製         單" is announced as "製 單". A control placed without a caption gets no
        // accessible name here, and its caller has to set one.
        caption->setBuddy(control);
        control->setAccessibleName(caption->text().simplified());
    }
    return control;
}

QLineEdit *readOnlyEdit(QWidget *parent, data::DataSource *source, const char *field, const char *name,
                        const QRect &geometry, QLabel *caption, const ui::CommandRunner &runner)
{
    auto *edit = new ui::DataLineEdit(source, QString::fromLatin1(field), parent);
    edit->link().setCommandRunner(runner);
    edit->setReadOnly(true);
    // Tab passes these boxes by, but a click still enters them, so that their text can be selected
    // and copied.
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setStyleSheet(readOnlyLook);
    return place(edit, name, geometry, caption);
}

QToolButton *flatButton(QWidget *parent, const char *name, const char *text, const QRect &geometry)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromUtf8(text));
    // A button without text falls back on its object name, which says little to a listener;
    // buildHeader() therefore replaces it for the date button.
    button->setAccessibleName(button->text().isEmpty() ? button->objectName() : button->text());
    button->setAutoRaise(true);
    button->setGeometry(geometry);
    // Flat speed buttons take no focus: Tab visits the document's fields
    // only, and no key can press them by accident. Their keys are the
    // window's own.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void buildHeader(RedeemContent &c, data::DataSource *header, data::DataSource *accounts,
                 data::DataSource *departments, const ui::CommandRunner &runner)
{
    QWidget *p = c.headerPanel;
    c.MaskEdit1 =
        place(new QLineEdit(p), "MaskEdit1", {78, 4, 99, 21}, label(p, "兌現日期", {11, 8, 62, 13}));
    c.SpeedButton3 = flatButton(p, "SpeedButton3", "", {179, 4, 23, 22});
    c.SpeedButton3->setAccessibleName(QStringLiteral("日期選擇"));
    c.SpeedButton3->setIcon(c.SpeedButton3->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    c.DBEdit1 = readOnlyEdit(p, header, "MASTERBILLID", "DBEdit1", {284, 4, 121, 21},
                             label(p, "兌現單號", {217, 8, 63, 13}), runner);
    c.DBEdit2 = readOnlyEdit(p, header, "EMPLOYEE_ID", "DBEdit2", {476, 4, 121, 21},
                             label(p, "製         單", {416, 8, 60, 13}), runner);
    // The first ACNT_ID is the field in the header source, the second the one in the accounts
    // source; the department combo below pairs DEP_NO in the same way.
    c.wwDBLookupCombo1 = place(
        new ui::DataLookupCombo(header, QStringLiteral("ACNT_ID"), accounts, QStringLiteral("ACNT_ID"), p),
        "wwDBLookupCombo1", {79, 28, 121, 21}, label(p, "兌現帳戶", {11, 32, 62, 13}));
    c.DBEdit3 = readOnlyEdit(p, header, "ACNT_NO", "DBEdit3", {284, 28, 121, 21},
                             label(p, "兌現帳號", {217, 32, 63, 13}), runner);
    c.DBEdit4 = readOnlyEdit(p, header, "AGREE", "DBEdit4", {476, 28, 121, 21},
                             label(p, "覆         核", {416, 32, 60, 13}), runner);
    c.DBEdit5 = readOnlyEdit(p, header, "BANK_NAME", "DBEdit5", {79, 52, 327, 21},
                             label(p, "銀行名稱", {11, 56, 62, 13}), runner);
    c.wwDBLookupCombo3 = place(
        new ui::DataLookupCombo(header, QStringLiteral("DEP_NO"), departments, QStringLiteral("DEP_NO"), p),
        "wwDBLookupCombo3", {475, 51, 121, 21}, label(p, "會計部門", {414, 54, 72, 13}, true));
    // A plain edit bound to no source: moving to another header does not change its text by
    // itself. It has no caption either, so its accessible name is set by hand.
    c.Edit1 = place(new QLineEdit(p), "Edit1", {595, 51, 137, 21}, nullptr);
    c.Edit1->setAccessibleName(QStringLiteral("部門名稱"));
    c.Edit1->setStyleSheet(QStringLiteral("background-color: rgb(182, 207, 190);"));
    // readOnlyEdit() hands the runner to its own boxes; the two combos do not come from it and get
    // theirs here.
    for (ui::DataLookupCombo *combo : {c.wwDBLookupCombo1, c.wwDBLookupCombo3})
        combo->link().setCommandRunner(runner);
}

// The grid's columns, left to right, and their widths; a width of 0 keeps
// the column's default.
const std::pair<const char *, int> lineColumns[] = {
    {"RECID", 29},  {"CHECKED", 38}, {"CHK_ID", 115}, {"PROVIDER_NAME", 211}, {"EXPDATE", 0},
    {"ADVDATE", 0}, {"AMOUNT", 0},   {"CURRAMT", 0},  {"REMARK", 0},
};

// Takes an entry's place in lineColumns for the view's column number, which holds because
// buildLineGrid() gives the model its fields from the same table in the same order. Column 2,
// CHK_ID, becomes 115 pixels wide, while column 4, EXPDATE, has 0 and is left alone.
void sizeLineColumns(QTableView *grid)
{
    for (int column = 0; column < int(std::size(lineColumns)); ++column)
        if (lineColumns[column].second > 0)
            grid->setColumnWidth(column, lineColumns[column].second);
}

void buildLineGrid(RedeemContent &c, data::DataSource *lines, const ui::CommandRunner &runner)
{
    // The model and the view are both children of the line panel and go with it; the view does not
    // own its model.
    c.lineModel = new LineGridModel(lines, c.linePanel);
    c.lineModel->setCommandRunner(runner);
    c.bsSkinDBGrid1 = new QTableView(c.linePanel);
    c.bsSkinDBGrid1->setObjectName(QStringLiteral("bsSkinDBGrid1"));
    c.bsSkinDBGrid1->setAccessibleName(QStringLiteral("兌現明細"));
    c.bsSkinDBGrid1->setGeometry(1, 1, 749, 209);
    c.bsSkinDBGrid1->setModel(c.lineModel);
    // The view never opens an editor of its own, whether by key or by click.
    c.bsSkinDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.bsSkinDBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    c.bsSkinDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    c.bsSkinDBGrid1->verticalHeader()->setDefaultSectionSize(20);
    c.bsSkinDBGrid1->verticalHeader()->setFixedWidth(22);
    // Titles in the suite's sans-serif at 11 pixels (Liberation Sans, metric
    // twin of the Windows sans-serif fonts, where "MS Sans Serif" is missing).
    QFont titles;
    titles.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("DejaVu Sans"), QStringLiteral("AR PL UMing TW")});
    titles.setPixelSize(11);
    c.bsSkinDBGrid1->horizontalHeader()->setFont(titles);
    c.bsSkinDBGrid1->setStyleSheet(QStringLiteral("QTableView { gridline-color: palette(window-text); }"));
    // Has to follow setModel(), which creates the selection model used here. Giving the view
    // another model later would replace that selection model, and this call would have to be
    // repeated.
    c.lineModel->followCursor(c.bsSkinDBGrid1->selectionModel());

    QStringList fields;
    for (const auto &[field, width] : lineColumns)
        fields << QString::fromLatin1(field);
    c.lineModel->setColumns(fields);
    // A reload resets the view's sections, so the widths are set again.
    QObject::connect(c.lineModel, &QAbstractItemModel::modelReset, c.bsSkinDBGrid1,
                     [grid = c.bsSkinDBGrid1] { sizeLineColumns(grid); });
    // The connection above was made only after setColumns(), so the first widths are set directly.
    // Its lambda copies the grid pointer rather than referring to the struct, which is a local of
    // the caller and gone when a later reset arrives. With the grid as context, the connection
    // ends when the grid does.
    sizeLineColumns(c.bsSkinDBGrid1);
}

void buildFooter(RedeemContent &c, data::DataSource *header, const ui::CommandRunner &runner)
{
    // The two halves are not kept in the struct and can be reached only as children of the footer
    // panel. Positions inside them count from their own corners: DBEdit6 at 93 in the right half
    // lies at 513 + 93 = 606 in the footer panel.
    auto *left = panel(c.footerPanel, "bsSkinPanel8", {1, 1, 512, 90});
    auto *right = panel(c.footerPanel, "bsSkinPanel9", {513, 1, 254, 90});
    c.DBMemo1 = place(new ui::DataMemo(header, QStringLiteral("NOTE"), left), "DBMemo1", {53, 3, 196, 62},
                      label(left, "備    註", {6, 4, 36, 13}));
    c.DBMemo1->link().setCommandRunner(runner);
    c.CheckBox1 =
        place(new QCheckBox(QStringLiteral("會計系統連結"), left), "CheckBox1", {3, 68, 118, 17}, nullptr);
    // Placed without a caption, the box takes its accessible name from its own text.
    c.CheckBox1->setAccessibleName(c.CheckBox1->text());
    c.CheckBox1->setStyleSheet(QStringLiteral("background-color: white;"));
    // No field is bound to the box, so its starting state is set here.
    c.CheckBox1->setChecked(true);
    // The voucher boxes are plain edits as well: they show only what is put into them, not a field
    // of the header.
    c.ED_SourceID = place(new QLineEdit(left), "ED_SourceID", {324, 7, 121, 20},
                          label(left, "傳票編號", {263, 11, 63, 13}, true));
    c.ED_SourceMark = place(new QLineEdit(left), "ED_SourceMark", {324, 29, 182, 20},
                            label(left, "傳票摘要", {263, 32, 63, 13}, true));
    c.SpeedButton8 = flatButton(left, "SpeedButton8", "傳票拋轉", {325, 50, 89, 32});
    c.SpeedButton13 = flatButton(left, "SpeedButton13", "傳票開啟", {416, 50, 89, 32});
    // The totals are read from fields of the header source; nothing here adds up the lines of the
    // grid.
    c.DBEdit6 = readOnlyEdit(right, header, "TOTAL_COUNT", "DBEdit6", {93, 4, 121, 21},
                             label(right, "張數合計", {22, 8, 48, 13}), runner);
    c.DBEdit7 = readOnlyEdit(right, header, "TOTAL_AMOUNT", "DBEdit7", {93, 31, 121, 21},
                             label(right, "票面合計", {22, 38, 48, 13}), runner);
    c.DBEdit8 = readOnlyEdit(right, header, "TOTAL_CURRAMT", "DBEdit8", {93, 58, 121, 21},
                             label(right, "金額合計", {22, 64, 48, 13}), runner);
}

} // namespace

RedeemContent buildRedeemContent(QWidget *client, data::DataSource *header, data::DataSource *lines,
                                 data::DataSource *accounts, data::DataSource *departments,
                                 const ui::CommandRunner &runner)
{
    RedeemContent c;
    // The panels are stacked without gaps: 1 + 88 = 89 is the top of the lines, and 89 + 231 = 320
    // the top of the footer. Changing one height means moving the panels below it.
    c.headerPanel = panel(client, "bsSkinPanel6", {1, 1, 768, 88});
    c.linePanel = panel(client, "bsSkinPanel7", {1, 89, 768, 231});
    c.footerPanel = panel(client, "bsSkinPanel10", {1, 320, 768, 92});
    buildHeader(c, header, accounts, departments, runner);
    buildLineGrid(c, lines, runner);
    buildFooter(c, header, runner);
    // Each call puts its second control right after its first, so the pairs must run in chain
    // order from front to back. The read-only boxes and the flat buttons are left out because Tab
    // does not stop at them.
    QWidget::setTabOrder(c.MaskEdit1, c.wwDBLookupCombo1);
    QWidget::setTabOrder(c.wwDBLookupCombo1, c.wwDBLookupCombo3);
    QWidget::setTabOrder(c.wwDBLookupCombo3, c.Edit1);
    QWidget::setTabOrder(c.Edit1, c.bsSkinDBGrid1);
    QWidget::setTabOrder(c.bsSkinDBGrid1, c.DBMemo1);
    QWidget::setTabOrder(c.DBMemo1, c.CheckBox1);
    QWidget::setTabOrder(c.CheckBox1, c.ED_SourceID);
    QWidget::setTabOrder(c.ED_SourceID, c.ED_SourceMark);
    return c;
}

} // namespace redeem::cashing
