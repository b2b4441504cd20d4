/*
 * Supplies the style sheet and the font of a window and puts both on it. The sheet finds the
 * panels by object name and the other controls by widget class, so the code that builds a window
 * has to give its panels exactly the names used here; a renamed panel loses its look without any
 * error. applySkin is the step that joins the two parts.
 */
#include "framework/skin.h"

#include <QWidget>

namespace redeem::framework {

QString skinStyleSheet()
{
    // Where two rules match with equal weight, the later one wins, so the order of the state rules
    // matters. A button held down under the pointer matches both :hover and :pressed and takes the
    // pressed background only because that rule comes second. A hovered default button takes its
    // background from :hover but its border colour from :default. The four border colours of
    // bsSkinPanel4 run top, right, bottom, left, which gives light top and left edges and dark
    // right and bottom ones.
    return QStringLiteral(R"(
QDialog {
    background: #e9edf2;
    color: #1f2a36;
}
#bsSkinPanel1 {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f8fafc, stop:1 #dfe5ec);
    border: none;
    border-bottom: 1px solid #c3ccd7;
}
#bsSkinPanel5 {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #eaeff5);
    border: 1px solid #b4bfcc;
    border-radius: 4px;
}
#bsSkinPanel2, #bsSkinPanel3 {
    background: #e9edf2;
    border: none;
}
#bsSkinPanel4 {
    background: #f3f5f8;
    border: 1px solid;
    border-color: #ffffff #aeb8c5 #aeb8c5 #ffffff;
}
#bsSkinStatusPanel1 {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #eef1f5, stop:1 #dbe1e8);
    border: none;
    border-top: 1px solid #b4bfcc;
    color: #2b3a4a;
    padding-left: 8px;
}
#bsSkinPanel5 QToolButton {
    background: transparent;
    border: 1px solid transparent;
    border-radius: 3px;
    color: #1f2a36;
    padding: 1px 0px 0px 0px;
}
#bsSkinPanel5 QToolButton:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f1f7fe, stop:1 #d6e6f8);
    border-color: #93b6df;
}
#bsSkinPanel5 QToolButton:pressed {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c9dcf3, stop:1 #b7d0ee);
    border-color: #6f98cc;
}
#bsSkinPanel5 QToolButton:disabled {
    color: #98a2ad;
}
QLineEdit, QPlainTextEdit, QTextEdit, QDateEdit, QSpinBox, QDoubleSpinBox {
    background: #ffffff;
    border: 1px solid #a9b4c1;
    border-radius: 2px;
    padding: 1px 3px;
    selection-background-color: #3d7cc9;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus {
    border-color: #4f86c6;
}
QLineEdit:disabled, QLineEdit:read-only {
    background: #f0f2f5;
    color: #4b5663;
}
QTableView {
    background: #ffffff;
    alternate-background-color: #f5f8fb;
    border: 1px solid #a9b4c1;
    gridline-color: #d8dee6;
    selection-background-color: #cfe1f6;
    selection-color: #10202f;
}
QHeaderView::section {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fafbfd, stop:1 #e2e7ee);
    border: none;
    border-right: 1px solid #c3ccd7;
    border-bottom: 1px solid #b4bfcc;
    padding: 2px 4px;
    color: #1f2a36;
}
QTableCornerButton::section {
    background: #e2e7ee;
    border: none;
    border-right: 1px solid #c3ccd7;
    border-bottom: 1px solid #b4bfcc;
}
QScrollBar:vertical {
    background: #eef1f5;
    width: 14px;
    border: none;
    border-left: 1px solid #d8dee6;
}
QScrollBar:horizontal {
    background: #eef1f5;
    height: 14px;
    border: none;
    border-top: 1px solid #d8dee6;
}
QScrollBar::handle:vertical {
    background: #c2cbd6;
    border-radius: 4px;
    min-height: 24px;
    margin: 2px 3px;
}
QScrollBar::handle:horizontal {
    background: #c2cbd6;
    border-radius: 4px;
    min-width: 24px;
    margin: 3px 2px;
}
QScrollBar::handle:hover {
    background: #a5b3c3;
}
QScrollBar::add-line, QScrollBar::sub-line {
    width: 0px;
    height: 0px;
}
QScrollBar::add-page, QScrollBar::sub-page {
    background: none;
}
QPushButton {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e1e7ee);
    border: 1px solid #9eabba;
    border-radius: 3px;
    padding: 3px 14px;
    min-width: 56px;
    color: #1f2a36;
}
QPushButton:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f9ff, stop:1 #d8e7f8);
    border-color: #7fa6d6;
}
QPushButton:pressed {
    background: #c6daf2;
}
QPushButton:default {
    border-color: #4f86c6;
}
QPushButton:disabled {
    color: #98a2ad;
    background: #eef1f4;
}
QToolTip {
    background: #fffbe6;
    color: #1f2a36;
    border: 1px solid #c9b872;
    padding: 2px 4px;
}
)");
}

QFont skinFont()
{
    QFont font;
    // Qt tries the families in this order and takes a character that one face lacks from a later
    // one. The faces for Latin text stand first; with a Chinese face in front, its own Latin
    // letters would be used for captions and digits too.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("AR PL UMing TW"),
                      QStringLiteral("AR PL UMing TW MBE"), QStringLiteral("Noto Sans CJK TC"),
                      QStringLiteral("WenQuanYi Zen Hei")});
    // A point size follows the screen's density: at 96 dots per inch, 8 pt comes to 8 x 96 / 72,
    // or about 10.7 pixels.
    font.setPointSize(8);
    return font;
}

void applySkin(QWidget *window)
{
    // The sheet sets no font property, so it does not override the font given here. A font rule
    // added to the sheet would win over this call for the widgets it matches.
    window->setFont(skinFont());
    window->setStyleSheet(skinStyleSheet());
}

} // namespace redeem::framework
