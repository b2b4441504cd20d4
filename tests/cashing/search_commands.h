#pragma once
// What a clerk does with the cashing window's two search commands in tests:
// run one with a hand acting in the dialog it opens, and search there.

#include "cashing/tformredeem.h"
#include "dialogs/tfrmgetdata.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace redeem::cashing {

using dialogs::TFrmgetdata;

template <typename Control> Control *control(const QWidget &owner, const char *name)
{
    auto *found = owner.findChild<Control *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Runs a search command of the window with `user` acting in the dialog
// it opens; a dialog that `user` left open is closed by its close box.
inline void search(TFormRedeem &window, const char *command,
                   const std::function<void(TFrmgetdata &)> &user)
{
    QTimer::singleShot(0, &window, [user] {
        TFrmgetdata *dialog = TFrmgetdata::Instance();
        ASSERT_NE(dialog, nullptr);
        user(*dialog);
        if (dialog->isVisible())
            dialog->close();
    });
    control<QAction>(window, command)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void find(TFrmgetdata &dialog, int field, int mode, const QString &text)
{
    control<QComboBox>(dialog, "ComboBox1")->setCurrentIndex(field);
    control<QGroupBox>(dialog, "RadioGroup1")->findChildren<QRadioButton *>()[mode]->setChecked(true);
    control<QLineEdit>(dialog, "Edit1")->setText(text);
    QTest::mouseClick(control<QToolButton>(dialog, "SpeedButton1"), Qt::LeftButton);
}

} // namespace redeem::cashing
