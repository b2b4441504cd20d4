/*
 * Builds the form on which the clerk names a bank statement file, its format and the column
 * profile for CSV and Excel files. The constructor fills the controls from the given profile, then
 * connects the signals and sets the first enabled state of the profile group. Picking or typing a
 * file selects the format derived from it, and a change of format enables or greys that group.
 * Most choices travel as item data of the combo boxes, which the getters convert back, so path(),
 * format() and profile() read the live controls.
 */
#include "cashing/statement_dialog.h"

#include "platform/ui/named_combo_box.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace redeem::cashing {
namespace {

using statements::CsvProfile;
using statements::StatementFormat;

// Caption and character of each choice; the character is kept as item data and read back by
// profile(). The first entry is also the fallback for a profile whose separator is not listed
// here.
const QList<std::pair<QString, QChar>> separators = {
    {QStringLiteral(", (逗號)"), u','},
    {QStringLiteral("; (分號)"), u';'},
    {QStringLiteral("Tab"), u'\t'},
    {QStringLiteral("| (直線)"), u'|'},
};

const QList<std::pair<QString, QChar>> decimalMarks = {
    {QStringLiteral(". (點)"), u'.'},
    {QStringLiteral(", (逗號)"), u','},
};

// The last entry carries a null QChar, so profile() hands back a null character when the clerk
// chooses to have no thousands mark.
const QList<std::pair<QString, QChar>> thousandsMarks = {
    {QStringLiteral(", (逗號)"), u','},  {QStringLiteral(". (點)"), u'.'}, {QStringLiteral("空格"), u' '},
    {QStringLiteral("' (撇號)"), u'\''}, {QStringLiteral("無"), QChar()},
};

// Shown as a hint in the empty box: the ways the banks write dates.
const QStringList dateFormats = {QStringLiteral("YYYY/MM/DD"), QStringLiteral("YYY/MM/DD"),
                                 QStringLiteral("YYYYMMDD"), QStringLiteral("DD/MM/YYYY")};

ui::NamedComboBox *markBox(const QList<std::pair<QString, QChar>> &marks, QChar chosen)
{
    auto *box = new ui::NamedComboBox;
    for (const auto &[caption, character] : marks)
        box->addItem(caption, QVariant::fromValue(character));
    // findData() answers -1 for a character that is not listed, and index -1 would leave the box
    // with nothing chosen; max() turns it into 0. A decimal mark of ';' thus shows as the point,
    // the first entry.
    box->setCurrentIndex(std::max(0, box->findData(QVariant::fromValue(chosen))));
    return box;
}

// A row of the form whose label names its control for the keyboard (the
// mnemonic after the caption) and for screen readers (the accessible name).
// `field` is what the row shows; it is `control` itself or holds it.
void addRow(QFormLayout *form, const QString &caption, char mnemonic, QWidget *control, const char *name,
            QWidget *field = nullptr)
{
    auto *label = new QLabel(QStringLiteral("%1(&%2)").arg(caption).arg(QChar::fromLatin1(mnemonic)));
    // The form layout sets no buddy for a label made by the caller, so the mnemonic reaches the
    // control only through this call. In the file row the buddy has to be the line edit, not the
    // widget wrapped around it.
    label->setBuddy(control);
    control->setObjectName(QString::fromLatin1(name));
    control->setAccessibleName(caption);
    form->addRow(label, field ? field : control);
}

// A box for a position counted from 1, for columns and for the Excel sheet. The spin box clamps
// what it is given: 120 becomes 99.
QSpinBox *columnBox(int value)
{
    auto *box = new QSpinBox;
    box->setRange(1, 99);
    box->setValue(value);
    return box;
}

} // namespace

StatementDialog::StatementDialog(QWidget *parent, const CsvProfile &profile) : QDialog(parent)
{
    setObjectName(QStringLiteral("StatementDialog"));
    setWindowTitle(QStringLiteral("依對帳單勾選"));

    auto *fileRow = new QWidget;
    auto *fileLayout = new QHBoxLayout(fileRow);
    // Without its own margins the wrapped row lines up with the plain controls of the rows below.
    fileLayout->setContentsMargins(0, 0, 0, 0);
    file_ = new QLineEdit;
    auto *browse = new QPushButton(QStringLiteral("瀏覽(&B)…"));
    browse->setObjectName(QStringLiteral("BrowseButton"));
    browse->setAccessibleName(QStringLiteral("瀏覽對帳單檔案"));
    fileLayout->addWidget(file_);
    fileLayout->addWidget(browse);

    format_ = new ui::NamedComboBox;
    for (const StatementFormat format : statements::statementFormats())
        format_->addItem(statements::formatName(format), int(format));

    auto *top = new QFormLayout;
    addRow(top, QStringLiteral("對帳單檔案"), 'F', file_, "StatementFile", fileRow);
    addRow(top, QStringLiteral("格式"), 'M', format_, "StatementFormat");

    csv_ = new QGroupBox(QStringLiteral("CSV 與 Excel 欄位設定 (依帳戶保存)"));
    csv_->setObjectName(QStringLiteral("CsvProfile"));
    // The form is the group box's own layout, so its controls become children of csv_ and are
    // enabled or greyed with it.
    auto *csvForm = new QFormLayout(csv_);
    chequeColumn_ = columnBox(profile.chequeColumn);
    amountColumn_ = columnBox(profile.amountColumn);
    dateColumn_ = columnBox(profile.dateColumn);
    depositColumn_ = columnBox(profile.depositColumn);
    depositColumn_->setMinimum(0);
    depositColumn_->setSpecialValueText(QStringLiteral("無"));
    amounts_ = new ui::NamedComboBox;
    amounts_->addItem(QStringLiteral("支出與存入分欄"), int(CsvProfile::Amounts::Withdrawals));
    amounts_->addItem(QStringLiteral("一欄, 支出為負數"), int(CsvProfile::Amounts::Signed));
    amounts_->setCurrentIndex(amounts_->findData(int(profile.amounts)));
    decimalMark_ = markBox(decimalMarks, profile.decimalMark);
    thousandsMark_ = markBox(thousandsMarks, profile.thousandsMark);
    dateFormat_ = new QLineEdit(profile.dateFormat);
    dateFormat_->setPlaceholderText(dateFormats.join(QStringLiteral(", ")));
    calendar_ = new ui::NamedComboBox;
    calendar_->addItem(QStringLiteral("西元"), false);
    calendar_->addItem(QStringLiteral("民國 (年 + 1911)"), true);
    // The index rests on the order of the two items above: 0 is the Western calendar, 1 the ROC
    // one, whose year 113 is 2024. profile() reads the item's bool, not the index, so a new order
    // would need a change here alone.
    calendar_->setCurrentIndex(profile.rocYears ? 1 : 0);
    encoding_ = new ui::NamedComboBox;
    for (const CsvProfile::Encoding encoding : {CsvProfile::Encoding::Big5, CsvProfile::Encoding::Utf8})
        encoding_->addItem(statements::encodingName(encoding), int(encoding));
    encoding_->setCurrentIndex(encoding_->findData(int(profile.encoding)));
    separator_ = new ui::NamedComboBox;
    for (const auto &[caption, character] : separators)
        separator_->addItem(caption, QVariant::fromValue(character));
    separator_->setCurrentIndex(std::max(0, separator_->findData(QVariant::fromValue(profile.separator))));
    sheet_ = columnBox(profile.sheet);
    headerLines_ = new QSpinBox;
    headerLines_->setRange(0, 20);
    headerLines_->setValue(profile.headerLines);
    addRow(csvForm, QStringLiteral("票據編號欄"), 'C', chequeColumn_, "ChequeColumn");
    addRow(csvForm, QStringLiteral("金額欄位"), 'L', amounts_, "Amounts");
    addRow(csvForm, QStringLiteral("金額欄"), 'A', amountColumn_, "AmountColumn");
    addRow(csvForm, QStringLiteral("存入金額欄"), 'I', depositColumn_, "DepositColumn");
    addRow(csvForm, QStringLiteral("小數點"), 'P', decimalMark_, "DecimalMark");
    addRow(csvForm, QStringLiteral("千分位"), 'G', thousandsMark_, "ThousandsMark");
    addRow(csvForm, QStringLiteral("記帳日期欄"), 'D', dateColumn_, "DateColumn");
    addRow(csvForm, QStringLiteral("日期格式"), 'T', dateFormat_, "DateFormat");
    addRow(csvForm, QStringLiteral("年份"), 'Y', calendar_, "Calendar");
    addRow(csvForm, QStringLiteral("編碼"), 'E', encoding_, "Encoding");
    addRow(csvForm, QStringLiteral("分隔符號"), 'S', separator_, "Separator");
    addRow(csvForm, QStringLiteral("標題列數"), 'H', headerLines_, "HeaderLines");
    addRow(csvForm, QStringLiteral("Excel 工作表 (第幾個)"), 'W', sheet_, "Sheet");

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("勾選(&O)"));
    // Read without the "(O)" of its key, as the labels of the rows are.
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("勾選"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(csv_);
    layout->addWidget(buttons);

    // Connected after the controls are filled, so that filling them runs none of these slots.
    connect(browse, &QPushButton::clicked, this, &StatementDialog::browse);
    connect(format_, &QComboBox::currentIndexChanged, this, &StatementDialog::showProfileForFormat);
    // OK closes the dialog only with a path entered; otherwise it stays open with the cursor in
    // the file box. Whether the file exists is not checked here.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!path().isEmpty())
            accept();
        else
            file_->setFocus();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Covers a path typed by hand. An empty box leaves the format as it is.
    connect(file_, &QLineEdit::editingFinished, this, [this] {
        if (!path().isEmpty())
            format_->setCurrentIndex(format_->findData(int(statements::formatOfFile(path()))));
    });
    // The format box got its first item before its signal was connected, so the group's state has
    // to be set once by hand.
    showProfileForFormat();
}

void StatementDialog::browse()
{
    // Qt's own file dialog: screen readers find its controls by name, and
    // it looks alike on every desktop.
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("選擇對帳單檔案"), file_->text(),
        QStringLiteral("對帳單 (*.xml *.camt *.sta *.940 *.mt940 *.ofx *.qfx *.csv *.txt *.xlsx *.xls);;所有檔案 (*)"),
        nullptr, QFileDialog::DontUseNativeDialog);
    // A cancelled file dialog answers an empty string; path and format then stay as they were.
    if (chosen.isEmpty())
        return;
    file_->setText(chosen);
    // setText() does not emit editingFinished, so the format has to be selected here as well as in
    // the handler for typed paths.
    format_->setCurrentIndex(format_->findData(int(statements::formatOfFile(chosen))));
}

void StatementDialog::showProfileForFormat()
{
    // Greying the group keeps the values in its controls: a clerk who switches to another format
    // and back finds the settings unchanged, and profile() still returns them.
    csv_->setEnabled(statements::readByProfile(format()));
}

QString StatementDialog::path() const
{
    // Trimmed, so that a box holding only blanks counts as empty for the OK check too.
    return file_->text().trimmed();
}

StatementFormat StatementDialog::format() const
{
    // The item data is the enum's int value, stored when the box was filled; the position in the
    // list plays no part.
    return StatementFormat(format_->currentData().toInt());
}

CsvProfile StatementDialog::profile() const
{
    // Reads the controls whether or not the group is enabled, so the caller has to ask format()
    // whether the profile matters for the chosen file. The date format is passed on as typed apart
    // from outer blanks; nothing here checks it.
    CsvProfile profile;
    profile.chequeColumn = chequeColumn_->value();
    profile.amountColumn = amountColumn_->value();
    profile.dateColumn = dateColumn_->value();
    profile.depositColumn = depositColumn_->value();
    profile.amounts = CsvProfile::Amounts(amounts_->currentData().toInt());
    profile.decimalMark = decimalMark_->currentData().value<QChar>();
    profile.thousandsMark = thousandsMark_->currentData().value<QChar>();
    profile.dateFormat = dateFormat_->text().trimmed();
    profile.rocYears = calendar_->currentData().toBool();
    profile.encoding = CsvProfile::Encoding(encoding_->currentData().toInt());
    profile.separator = separator_->currentData().value<QChar>();
    profile.headerLines = headerLines_->value();
    profile.sheet = sheet_->value();
    return profile;
}

} // namespace redeem::cashing
