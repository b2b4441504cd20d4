#pragma once
// What a clerk does to the cashing window in tests: click a command button,
// press a key with the focus in the remark memo; and what assistive tools
// find in it.

#include "cashing/tformredeem.h"

#include <QAccessible>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace redeem::cashing {

inline void click(TFormRedeem &window, const char *button)
{
    auto *found = window.findChild<QToolButton *>(QString::fromLatin1(button));
    ASSERT_NE(found, nullptr) << button;
    QTest::mouseClick(found, Qt::LeftButton);
}

// A key pressed while the remark memo has the focus, as a clerk would.
inline void press(TFormRedeem &window, Qt::Key key)
{
    QWidget *memo = window.findChild<QWidget *>(QStringLiteral("DBMemo1"));
    ASSERT_NE(memo, nullptr);
    memo->setFocus();
    QTest::keyClick(memo, key);
}

// Every interface under `root`, depth first.
inline void collect(QAccessibleInterface *root, QList<QAccessibleInterface *> &found)
{
    if (!root || found.size() > 5000)
        return;
    found << root;
    for (int child = 0; child < root->childCount(); ++child)
        collect(root->child(child), found);
}

} // namespace redeem::cashing
