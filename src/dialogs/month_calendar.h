#pragma once

#include <QDate>
#include <QWidget>

class QAbstractItemView;
class QCalendarWidget;
class QKeyEvent;
class QLabel;
class QToolButton;

namespace redeem::dialogs {

// A month calendar as the suite's dialogs show it: the month's name and year
// over a Sunday-first day grid, buttons beside them that step by a year or a
// month and keep the day, blank cells outside the month, and one gesture of
// choosing (a double-click anywhere but on the step buttons, or Enter) that a
// dialog takes as its acceptance.
class MonthCalendar : public QWidget {
    Q_OBJECT

  public:
    explicit MonthCalendar(QWidget *parent = nullptr);

    QDate currentDate() const;
    // Shows `date`'s month with `date` framed.
    void setCurrentDate(QDate date);
    QString title() const;

  signals:
    void chosen();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    QToolButton *stepButton(const char *name, const QString &glyph, const QString &function, int months);
    void step(int months);
    bool moveByKey(const QKeyEvent &key);
    void showTitle();

    QWidget *header_;
    QLabel *title_;
    QCalendarWidget *grid_;
    QAbstractItemView *days_;
};

} // namespace redeem::dialogs
