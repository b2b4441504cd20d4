#pragma once
// Finds the parts of a month calendar on the screen and handles them as a
// user's mouse does.

#include "dialogs/month_calendar.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <ostream>

inline void PrintTo(const QDate &date, std::ostream *out)
{
    *out << date.toString(Qt::ISODate).toStdString();
}

namespace redeem::dialogs::test {

inline QAbstractItemView *dayView(const QWidget &calendar)
{
    return calendar.findChild<QCalendarWidget *>()->findChild<QAbstractItemView *>();
}

inline QLabel *titleLabel(const QWidget &calendar)
{
    return calendar.findChild<QLabel *>();
}

inline QToolButton *stepButton(const QWidget &calendar, const char *name)
{
    return calendar.findChild<QToolButton *>(QLatin1String(name));
}

// The centre of the grid cell `offset` cells after the one holding the 1st
// of the shown month (negative: before it). Row 0 holds the weekday names;
// row 1 holds the 1st or lies wholly before it.
inline QPoint cellFromFirst(const QWidget &calendar, int offset)
{
    const QAbstractItemView *view = dayView(calendar);
    const QAbstractItemModel *model = view->model();
    for (int row = 1; row <= 2; ++row) {
        for (int column = 0; column < 7; ++column) {
            if (model->index(row, column).data().toString() != QLatin1String("1"))
                continue;
            const int cell = row * 7 + column + offset;
            return view->visualRect(model->index(cell / 7, cell % 7)).center();
        }
    }
    return {};
}

inline QPoint dayCell(const QWidget &calendar, int day)
{
    return cellFromFirst(calendar, day - 1);
}

inline QPoint weekdayCell(const QWidget &calendar, int column)
{
    const QAbstractItemView *view = dayView(calendar);
    return view->visualRect(view->model()->index(0, column)).center();
}

// Press, release, double-click, release: what a real double-click delivers.
inline void doubleClick(QWidget *widget, QPoint at)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

} // namespace redeem::dialogs::test
