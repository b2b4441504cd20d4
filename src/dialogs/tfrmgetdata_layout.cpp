// The controls of the search dialog and where they sit.

#include "dialogs/search_grid.h"
#include "dialogs/search_result_model.h"
#include "dialogs/tfrmgetdata.h"
#include "framework/command_pictures.h"
#include "framework/data_command_button.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace redeem::dialogs {
namespace {

using framework::CommandPicture;

// The families are tried in order until an installed one is found. The size is in pixels, not
// points, because the controls have fixed pixel rectangles that text scaled by screen resolution
// could outgrow.
QFont mingFont(int pixels)
{
    QFont font(QStringLiteral("新細明體"));
    font.setFamilies({QStringLiteral("新細明體"), QStringLiteral("PMingLiU"),
                      QStringLiteral("AR PL UMing TW"), QStringLiteral("AR PL UMing CN")});
    font.setPixelSize(pixels);
    return font;
}

// The style rule is tied to the object name, for example "QFrame#Panel1", so the white background
// stays off frames inside the band. The name therefore has to be set before the rule is built from
// it.
QFrame *band(QWidget *parent, const char *name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border: none; }").arg(frame->objectName()));
    return frame;
}

// The rectangle is in the parent's coordinates and no layout manages the button, so a longer
// caption does not widen it.
QToolButton *flatButton(QWidget *parent, const char *name, const QString &caption, const QRect &at,
                        CommandPicture picture)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setAccessibleName(caption);
    button->setGeometry(at);
    button->setIcon(framework::commandPicture(picture));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // A click leaves the focus where it was, as on the window's command bar;
    // the keyboard still reaches the button with Tab.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Used for the two closing buttons. As QPushButtons they are also what keyPressEvent clicks when
// Enter arrives while one has the focus.
QPushButton *pictureButton(QWidget *parent, const char *name, const QString &caption, const QRect &at,
                           CommandPicture picture)
{
    auto *button = new QPushButton(framework::commandPicture(picture), caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(at);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("color: black;"));
    // Enter belongs to the control that has the focus (the search text
    // searches, the grid accepts), never to a default button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Called once from the constructor, before the caller has set SearchSource; what needs the source
// is left to bindRecordButtons. The two band builders must run before the tab order is set,
// because they create most of the controls it names.
void TFrmgetdata::buildControls()
{
    setFont(mingFont(12));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Kept as a member because bindRecordButtons adds its buttons to this band later.
    topBand_ = band(this, "Panel1");
    topBand_->setFixedHeight(90);
    topBand_->setFont(mingFont(13));
    buildTopBand(topBand_);
    layout->addWidget(topBand_);

    // The grid takes whatever the fixed bands leave. At the constructor's 691 x 381 that is 691 -
    // 17 - 20 = 654 pixels across and 381 - 90 - 41 = 250 down.
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    QFrame *left = band(this, "Panel3");
    left->setFixedWidth(17);
    QFrame *right = band(this, "Panel4");
    right->setFixedWidth(20);
    DBGrid1 = new SearchGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("查詢結果"));
    // Lets eventFilter see Enter before the grid does and accept the current row.
    DBGrid1->installEventFilter(this);
    middle->addWidget(left);
    middle->addWidget(DBGrid1, 1);
    middle->addWidget(right);
    layout->addLayout(middle, 1);

    QFrame *bottom = band(this, "Panel2");
    bottom->setFixedHeight(41);
    buildBottomBand(bottom);
    layout->addWidget(bottom);

    // Each call places its second widget right after its first, so the calls have to run in chain
    // order. The radio buttons enter as a block, linked by the first and last of the group.
    setTabOrder(ComboBox1, radioButtons_->buttons().first());
    setTabOrder(radioButtons_->buttons().last(), Edit1);
    setTabOrder(Edit1, SpeedButton1);
    setTabOrder(SpeedButton1, SpeedButton2);
    setTabOrder(SpeedButton2, DBGrid1);
    setTabOrder(DBGrid1, BTCMDOK);
    setTabOrder(BTCMDOK, BDCMDNOT);
}

// Places its controls by fixed rectangles inside the 90 pixel high band. The area at the lower
// left, from y = 44, stays free for the record buttons that bindRecordButtons adds.
void TFrmgetdata::buildTopBand(QWidget *top)
{
    Label1 = new QLabel(QStringLiteral("搜尋欄位選擇"), top);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(26, 4, 78, 13);
    Label1->setStyleSheet(QStringLiteral("color: blue;"));

    ComboBox1 = new QComboBox(top);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(24, 19, 129, 21);
    // Has to come before the lineEdit() calls below: a box that is not editable has no line edit
    // and returns null.
    ComboBox1->setEditable(true);
    // Typed text only chooses among the fields; it never adds one.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setAccessibleName(Label1->text());
    ComboBox1->lineEdit()->setAccessibleName(Label1->text());
    Label1->setBuddy(ComboBox1);
    ComboBox1->installEventFilter(this);
    ComboBox1->lineEdit()->installEventFilter(this);

    RadioGroup1 = new QGroupBox(top);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(158, 8, 211, 34);
    RadioGroup1->setAccessibleName(QStringLiteral("比對方式"));
    RadioGroup1->setStyleSheet(QStringLiteral("QGroupBox#RadioGroup1 { background: white; }"));
    // A button group is exclusive by default, which setMatchMode has to suspend in order to clear
    // the choice.
    radioButtons_ = new QButtonGroup(RadioGroup1);
    auto *radios = new QHBoxLayout(RadioGroup1);
    radios->setContentsMargins(6, 2, 6, 2);
    const QString modes[] = {QStringLiteral("完全"), QStringLiteral("字首"), QStringLiteral("其中有")};
    // The position in the list becomes the button's id, which is cast to MatchMode for the search
    // and written to the settings as a number. Reordering the captions would change both what a
    // search does and what stored settings mean.
    for (int mode = 0; mode < int(std::size(modes)); ++mode) {
        auto *radio = new QRadioButton(modes[mode], RadioGroup1);
        radioButtons_->addButton(radio, mode);
        radios->addWidget(radio);
    }

    Edit1 = new QLineEdit(top);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(372, 17, 128, 21);
    Edit1->setAccessibleName(QStringLiteral("搜尋內容"));
    Edit1->setStyleSheet(QStringLiteral("background: white;"));
    Edit1->installEventFilter(this);

    // A click does not take the focus, so pressing this button from a radio button does not also
    // set off the search in RadioGroup1Exit. The right edge of the button pair, 419 + 81 = 500,
    // lines up with that of Edit1, 372 + 128.
    SpeedButton1 = flatButton(top, "SpeedButton1", QStringLiteral("開始尋找"), {326, 56, 81, 26},
                              CommandPicture::Search);
    SpeedButton2 = flatButton(top, "SpeedButton2", QStringLiteral("條件重設"), {419, 56, 81, 26},
                              CommandPicture::Refresh);
    SpeedButton2->setToolTip(QStringLiteral("重設條件"));
    SpeedButton2->setAccessibleDescription(SpeedButton2->toolTip());
    // The click handlers throw to abandon a command, and an exception must not pass through Qt's
    // signal delivery, hence the guard.
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { runGuarded([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { runGuarded([this] { SpeedButton2Click(); }); });
}

void TFrmgetdata::buildBottomBand(QWidget *bottom)
{
    // The ampersand makes the letter after it a shortcut: Alt+Y confirms and Alt+C cancels.
    BTCMDOK =
        pictureButton(bottom, "BTCMDOK", QStringLiteral("確定&Y"), {433, 8, 73, 22}, CommandPicture::Post);
    BDCMDNOT =
        pictureButton(bottom, "BDCMDNOT", QStringLiteral("取消&C"), {550, 8, 73, 22}, CommandPicture::Cancel);
    connect(BTCMDOK, &QPushButton::clicked, this, &TFrmgetdata::acceptRow);
    // Clears the flag that RunModal returns; done() then stores the settings just as it does on
    // acceptance.
    connect(BDCMDNOT, &QPushButton::clicked, this, [this] {
        accepted_ = false;
        done(Rejected);
    });
}

// Requires SearchSource to be set and topBand_ to exist. FormActivate calls it a single time per
// dialog; another call would lay a second set of buttons over the first.
void TFrmgetdata::bindRecordButtons()
{
    using enum framework::DisableReason;
    using enum framework::NavigateButton;
    struct RecordButton {
        // A pointer to member lets the one loop below store each new button in its own field of
        // the dialog.
        framework::DataCommandButton *TFrmgetdata::*member;
        const char *name;
        QString caption;
        QString hint;
        int x;
        framework::NavigateButton type;
        framework::DisableReasons disableReasons;
        CommandPicture picture;
    };
    // The two backward buttons and the two forward buttons differ in which end of the records
    // disables them; editing and an empty set are common to both.
    const framework::DisableReasons back = drBOF | drEditing | drEmpty;
    const framework::DisableReasons on = drEOF | drEditing | drEmpty;
    // Buttons are 45 pixels wide, so 23, 68 and 113 adjoin exactly, while 159 leaves a one pixel
    // gap after 113 + 45 = 158.
    const RecordButton buttons[] = {
        {&TFrmgetdata::dbSBtnFirst, "dbSBtnFirst", QStringLiteral("首筆"), QStringLiteral("首筆記錄"), 23,
         nbFirst, back, CommandPicture::First},
        {&TFrmgetdata::dbSBtnPrior, "dbSBtnPrior", QStringLiteral("前筆"), QStringLiteral("前筆記錄"), 68,
         nbPrior, back, CommandPicture::Prior},
        {&TFrmgetdata::dbSBtnNext, "dbSBtnNext", QStringLiteral("次筆"), QStringLiteral("次筆記錄"), 113,
         nbNext, on, CommandPicture::Next},
        {&TFrmgetdata::dbSBtnLast, "dbSBtnLast", QStringLiteral("末筆"), QStringLiteral("末筆記錄"), 159,
         nbLast, on, CommandPicture::Last},
    };
    for (const RecordButton &entry : buttons) {
        auto *button =
            new framework::DataCommandButton(entry.type, entry.disableReasons, SearchSource, topBand_);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setText(entry.caption);
        button->setAccessibleName(entry.caption);
        button->setAccessibleDescription(entry.hint);
        button->setToolTip(entry.hint);
        button->setGeometry(entry.x, 44, 45, 38);
        button->setIcon(framework::commandPicture(entry.picture));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        // The grid's arrow keys do the same from the keyboard.
        button->setFocusPolicy(Qt::NoFocus);
        // Sends the button's command through the dialog's guard, so that failures are reported as
        // they are for the other buttons.
        button->setCommandRunner(
            [this](const std::function<void()> &command) { return runGuarded(command); });
        // A child added to a parent that is already visible stays hidden until shown, and these
        // are created while the dialog is being shown.
        button->show();
        this->*entry.member = button;
    }
}

} // namespace redeem::dialogs
