// The keys of the cashing window's buttons that take no focus: the date
// button, the search menu and the two voucher buttons. Tab visits only the
// document's own fields, so these buttons are reached by their keys, and
// assistive tools press them through their press action.

#include "cashing/tformredeem.h"
#include "platform/ui/menu_button.h"

#include <QAction>
#include <QCheckBox>
#include <QToolButton>

namespace redeem::cashing {
namespace {

// None of these is a key the window or its controls already use: the
// command bar has F1 to F9, the grid Ctrl+A, Ctrl+Shift+A and Ctrl+Delete.
const QKeySequence searchMenuKeys(Qt::ALT | Qt::Key_Q);
const QKeySequence datePickerKeys(Qt::ALT | Qt::Key_D);
const QKeySequence voucherTransferKeys(Qt::ALT | Qt::Key_T);
const QKeySequence voucherOpenKeys(Qt::ALT | Qt::Key_O);

QString named(const QString &caption, const QKeySequence &keys)
{
    return QStringLiteral("%1 (%2)").arg(caption, keys.toString(QKeySequence::NativeText));
}

} // namespace

void TFormRedeem::connectKeyboard()
{
    bsSkinMenuSpeedButton2->setMenuShortcut(searchMenuKeys);
    bsSkinMenuSpeedButton2->setToolTip(named(bsSkinMenuSpeedButton2->accessibleName(), searchMenuKeys));
    addButtonKeys(content_.SpeedButton3, datePickerKeys, [this] { SpeedButton3Click(); });
    addButtonKeys(content_.SpeedButton13, voucherOpenKeys, [this] { SpeedButton13Click(); });
    addButtonKeys(content_.SpeedButton8, voucherTransferKeys, [this] { SpeedButton8Keys(); });
    content_.SpeedButton8->setToolTip(named(content_.SpeedButton8->accessibleName(), voucherTransferKeys) +
                                      QStringLiteral(", 須確認"));
}

void TFormRedeem::addButtonKeys(QToolButton *button, const QKeySequence &keys,
                                const std::function<void()> &command)
{
    // On the window, not the button: a tool button's actions would make it
    // a menu button. The key acts whatever control has the focus.
    auto *action = new QAction(button);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this,
            [this, command, button] { runCommand(command, button->accessibleName()); });
    addAction(action);
    button->setToolTip(named(button->accessibleName(), keys));
}

void TFormRedeem::SpeedButton8Keys()
{
    // With the accounting link off the transfer removes the document's
    // voucher without a word; only a click may do that at once. A key, easily
    // pressed by mistake, first says what will happen and waits for a Yes.
    const QString question =
        CheckBox1->isChecked()
            ? QStringLiteral("傳票拋轉: 本單將交給傳票程式產生傳票. 確定要執行嗎?")
            : QStringLiteral("傳票拋轉: 會計系統連結未勾選, 本單的傳票將被刪除. 確定要執行嗎?");
    if (boxes().confirm(this, question) == ui::ResultYes)
        SpeedButton8Click();
}

} // namespace redeem::cashing
