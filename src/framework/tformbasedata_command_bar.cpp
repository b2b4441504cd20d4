// The command bar of the base window and the function keys that click its
// buttons.

#include "framework/command_pictures.h"
#include "framework/data_command_button.h"
#include "framework/tformbasedata.h"

#include <QAction>
#include <QActionGroup>
#include <QFrame>

namespace redeem::framework {
namespace {

// Neighbouring buttons mostly step by this width: 3, 48, 93 and so on.
constexpr QSize buttonSize(45, 45);

// Shared by both kinds of button. The caption set here is also what buildActionList reads for its
// actions, so a button has to be dressed before that runs.
void dressButton(QToolButton *button, const char *name, QStringView caption, const QRect &at,
                 CommandPicture picture)
{
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption.toString());
    button->setAccessibleName(caption.toString());
    button->setGeometry(at);
    button->setIcon(commandPicture(picture));
    button->setIconSize(QSize(commandPictureSize, commandPictureSize));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // The bar takes no focus, so a control being edited keeps it and its
    // typed text stays part of the record.
    button->setFocusPolicy(Qt::NoFocus);
}

// The corner is relative to bsSkinPanel5, the parent of the buttons.
QRect at(int x, int y, QSize size = buttonSize)
{
    return QRect(QPoint(x, y), size);
}

} // namespace

void TFormBaseData::buildCommandBar()
{
    using enum DisableReason;
    using enum NavigateButton;
    // One row describes one button. The member pointer tells the loop which field of the window
    // receives it, and a null right means that the button asks for no permission.
    struct DataButton {
        DataCommandButton *TFormBaseData::*member;
        const char *name;
        QStringView caption;
        QRect at;
        NavigateButton type;
        DisableReasons disableReasons;
        const char *right;
        QStringView hint;
        bool hintShown;
        CommandPicture picture;
    };
    // With isBof true on a modifiable, non-empty set in browse state, the reasons are 0x01 + 0x08
    // = 0x09. moveBack is 0x31 and shares 0x01 with them, so First and Prior are disabled; moveOn
    // is 0x32 and shares nothing, so Next and Last stay enabled.
    const DisableReasons moveBack = drBOF | drEditing | drEmpty;
    const DisableReasons moveOn = drEOF | drEditing | drEmpty;
    // While a record is being edited, drEditing disables every row but Post and Cancel, which
    // carry drNotEditing instead. New has no drEmpty, since the first record has to be inserted
    // into an empty set.
    const DataButton dataButtons[] = {
        {&TFormBaseData::dbSBtnNew1, "dbSBtnNew1", u"新增F5", at(3, 0), nbInsert, drReadonly | drEditing,
         "S_INSERT", u"Insert", false, CommandPicture::New},
        {&TFormBaseData::dbSBtnDelete1, "dbSBtnDelete1", u"刪除F6", at(48, 0), nbDelete,
         drReadonly | drEditing | drEmpty, "S_DELETE", u"Delete", false, CommandPicture::Delete},
        {&TFormBaseData::dbSBtnEdit, "dbSBtnEdit", u"修改F7", at(93, 0), nbEdit,
         drReadonly | drEditing | drEmpty, "S_EDIT", u"Edit", false, CommandPicture::Edit},
        {&TFormBaseData::dbSBtnSave, "dbSBtnSave", u"儲存F8", at(138, 0), nbPost, drNotEditing, "S_POST",
         u"Post", false, CommandPicture::Post},
        {&TFormBaseData::dbSBtnCancel, "dbSBtnCancel", u"還原F9", at(183, 0), nbCancel, drNotEditing, nullptr,
         u"Cancel", false, CommandPicture::Cancel},
        {&TFormBaseData::dbSBtnRefresh, "dbSBtnRefresh", u"更新", at(228, 0), nbRefresh, drEditing, nullptr,
         u"", false, CommandPicture::Refresh},
        {&TFormBaseData::dbSBtnFirst, "dbSBtnFirst", u"首筆", at(273, 0), nbFirst, moveBack, "S_BROWSE",
         u"首筆記錄", true, CommandPicture::First},
        {&TFormBaseData::dbSBtnPrior, "dbSBtnPrior", u"前筆", at(318, 0), nbPrior, moveBack, "S_BROWSE",
         u"前筆記錄", true, CommandPicture::Prior},
        {&TFormBaseData::dbSBtnNext, "dbSBtnNext", u"次筆", at(361, 0, QSize(47, 45)), nbNext, moveOn,
         "S_BROWSE", u"次筆記錄", true, CommandPicture::Next},
        {&TFormBaseData::dbSBtnLast, "dbSBtnLast", u"末筆", at(408, 0), nbLast, moveOn, "S_BROWSE",
         u"末筆記錄", true, CommandPicture::Last},
    };
    for (const DataButton &entry : dataButtons) {
        auto *button = new DataCommandButton(entry.type, entry.disableReasons, DataSource1, bsSkinPanel5);
        dressButton(button, entry.name, entry.caption, entry.at, entry.picture);
        // Hints of the editing commands are kept for assistive tools only;
        // the navigation hints also show when the pointer rests on them.
        button->setAccessibleDescription(entry.hint.toString());
        if (entry.hintShown)
            button->setToolTip(entry.hint.toString());
        // A refused right throws out of the handler, and runClick then never gets to the
        // operation. Cancel and Refresh have no right and go straight to it.
        if (entry.right) {
            const QString right = QString::fromLatin1(entry.right);
            button->setClickHandler([this, right] { requireRight(right); });
        }
        // Replaces the button's default runner, which only logs, so that failures reach the
        // window's error box and the caption names the command in the log.
        button->setCommandRunner(
            [this, caption = entry.caption.toString()](const std::function<void()> &command) {
                return runCommand(command, caption);
            });
        // The window's fields stay null until this point, so nothing may use a button before its
        // row has been handled.
        this->*entry.member = button;
    }

    struct PlainButton {
        QToolButton *TFormBaseData::*member;
        const char *name;
        QStringView caption;
        QRect at;
        CommandPicture picture;
        void (TFormBaseData::*handler)();
    };
    // These buttons have no data source and no reasons to be disabled, so they stay enabled in
    // whatever state the record set is; a missing right shows only after the click.
    const PlainButton plainButtons[] = {
        {&TFormBaseData::SpeedButton1, "SpeedButton1", u"查詢F1", at(453, 0), CommandPicture::Search,
         &TFormBaseData::SpeedButton1Click},
        {&TFormBaseData::SpeedButton2, "SpeedButton2", u"列印F2", at(499, 0), CommandPicture::Print,
         &TFormBaseData::SpeedButton2Click},
        {&TFormBaseData::SpeedButtonA, "SpeedButtonA", u"覆核", at(545, 1, QSize(45, 43)),
         CommandPicture::Approve, &TFormBaseData::SpeedButtonAClick},
        {&TFormBaseData::SpeedButtonN, "SpeedButtonN", u"關閉", at(589, -1), CommandPicture::Close,
         &TFormBaseData::SpeedButtonNClick},
    };
    for (const PlainButton &entry : plainButtons) {
        auto *button = new QToolButton(bsSkinPanel5);
        dressButton(button, entry.name, entry.caption, entry.at, entry.picture);
        // The handler and the caption are copied into the connection, because the table is gone
        // when this function returns.
        connect(button, &QToolButton::clicked, this,
                [this, handler = entry.handler, caption = entry.caption.toString()] {
                    clickPlainButton(handler, caption);
                });
        this->*entry.member = button;
    }
}

void TFormBaseData::clickPlainButton(void (TFormBaseData::*handler)(), const QString &caption)
{
    // Calling through a pointer to a virtual method picks the override of the object's real class,
    // so a derived window's SpeedButton1Click runs although the table names the base class.
    runCommand([this, handler] { (this->*handler)(); }, caption);
}

void TFormBaseData::buildActionList()
{
    ActionList1 = new QActionGroup(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    ActionList1->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    struct KeyCommand {
        const char *name;
        Qt::Key key;
        QToolButton *button;
        std::function<void()> click;
    };
    // Calls runClick directly, since click() on a disabled QToolButton does nothing. F7, for
    // example, goes through runClick and the runner to requireRight with S_EDIT, and only then to
    // edit() on the set.
    const auto dataClick = [](DataCommandButton *button) { return [button] { button->runClick(); }; };
    // Takes the same path as a mouse click. The caption is read when the key is pressed, so a text
    // changed later also changes the name in the log.
    const auto plainClick = [this](void (TFormBaseData::*handler)(), QToolButton *button) {
        return [this, handler, button] { clickPlainButton(handler, button->text()); };
    };
    // The button pointers are copied into this table, so buildCommandBar must have filled them.
    // Refresh, the four moves, approve and close have no key here.
    const KeyCommand commands[] = {
        {"ActionSearch", Qt::Key_F1, SpeedButton1,
         plainClick(&TFormBaseData::SpeedButton1Click, SpeedButton1)},
        {"ActionPrint", Qt::Key_F2, SpeedButton2,
         plainClick(&TFormBaseData::SpeedButton2Click, SpeedButton2)},
        {"ActionNew", Qt::Key_F5, dbSBtnNew1, dataClick(dbSBtnNew1)},
        {"ActionDelete", Qt::Key_F6, dbSBtnDelete1, dataClick(dbSBtnDelete1)},
        {"ActionEdit", Qt::Key_F7, dbSBtnEdit, dataClick(dbSBtnEdit)},
        {"ActionPost", Qt::Key_F8, dbSBtnSave, dataClick(dbSBtnSave)},
        {"ActionCancel", Qt::Key_F9, dbSBtnCancel, dataClick(dbSBtnCancel)},
    };
    for (const KeyCommand &command : commands) {
        auto *action = new QAction(command.button->text(), ActionList1);
        action->setObjectName(QString::fromLatin1(command.name));
        action->setShortcut(QKeySequence(command.key));
        // Whatever control of the window has the focus; the button's
        // enabled state does not hold the key back.
        action->setShortcutContext(Qt::WindowShortcut);
        // The connection keeps its own copy of the function, which outlives the local table.
        connect(action, &QAction::triggered, this, command.click);
        // Membership in the group does not make a shortcut work; the action has to be added to a
        // widget, here the window itself.
        addAction(action);
    }
}

void TFormBaseData::SpeedButton1Click()
{
    // A refusal leaves by exception and not by a return value, so an override that calls this
    // first needs no check of its own before its search.
    requireRight(QStringLiteral("S_BROWSE"));
}

void TFormBaseData::SpeedButton2Click()
{
    // Printing has its own right: with S_BROWSE at 1 and S_PRINT at 0, F1 gets past its check
    // while F2 ends with the notice.
    requireRight(QStringLiteral("S_PRINT"));
}

void TFormBaseData::SpeedButtonAClick()
{
    // Reached from the button alone, as no function key is tied to it.
    requireRight(QStringLiteral("S_AGREE"));
}

} // namespace redeem::framework
