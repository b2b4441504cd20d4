#include "dialogs/month_calendar.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace redeem::dialogs {

namespace {

// Qt's calendar grid drawn as the suite's calendar draws it: the days of the
// neighbouring months left blank and the current day framed.
class DayGrid : public QCalendarWidget {
  public:
    using QCalendarWidget::QCalendarWidget;

  protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override
    {
        if (date.month() != monthShown() || date.year() != yearShown())
            return;
        QCalendarWidget::paintCell(painter, rect, date);
        if (date == selectedDate()) {
            painter->save();
            painter->setPen(palette().color(QPalette::WindowText));
            painter->drawRect(rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }
};

} // namespace

MonthCalendar::MonthCalendar(QWidget *parent) : QWidget(parent)
{
    grid_ = new DayGrid(this);
    grid_->setNavigationBarVisible(false);
    grid_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    grid_->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    grid_->setFirstDayOfWeek(Qt::Sunday);
    // Qt's typed-date box would bypass the month's range set below.
    grid_->setDateEditEnabled(false);
    days_ = grid_->findChild<QAbstractItemView *>();
    days_->installEventFilter(this);
    days_->viewport()->installEventFilter(this);
    connect(grid_, &QCalendarWidget::activated, this, &MonthCalendar::chosen);
    connect(grid_, &QCalendarWidget::currentPageChanged, this, &MonthCalendar::showTitle);
    setFocusProxy(grid_);

    header_ = new QWidget(this);
    header_->installEventFilter(this);
    title_ = new QLabel(header_);
    title_->setAlignment(Qt::AlignCenter);
    QFont bold;
    bold.setBold(true);
    title_->setFont(bold);
    auto *row = new QHBoxLayout(header_);
    row->setContentsMargins(2, 2, 2, 0);
    row->setSpacing(0);
    row->addWidget(stepButton("PriorYear", QStringLiteral("«"), QStringLiteral("上一年"), -12));
    row->addWidget(stepButton("PriorMonth", QStringLiteral("‹"), QStringLiteral("上個月"), -1));
    row->addWidget(title_, 1);
    row->addWidget(stepButton("NextMonth", QStringLiteral("›"), QStringLiteral("下個月"), 1));
    row->addWidget(stepButton("NextYear", QStringLiteral("»"), QStringLiteral("下一年"), 12));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    column->addWidget(grid_, 1);
    setCurrentDate(grid_->selectedDate());
}

QDate MonthCalendar::currentDate() const
{
    return grid_->selectedDate();
}

void MonthCalendar::setCurrentDate(QDate date)
{
    // The grid's range is the shown month: Qt then takes a click on a blank
    // cell for no date at all, the wheel cannot turn its page away from the
    // current date, and the month changes only through here.
    grid_->setDateRange(QDate(date.year(), date.month(), 1),
                        QDate(date.year(), date.month(), date.daysInMonth()));
    grid_->setSelectedDate(date);
    showTitle();
}

QString MonthCalendar::title() const
{
    return title_->text();
}

bool MonthCalendar::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // The step buttons take their double-clicks themselves; one anywhere
        // else on the calendar chooses the current date.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            emit chosen();
            return true;
        }
        break;
    case QEvent::KeyPress:
        return watched == days_ && moveByKey(*static_cast<QKeyEvent *>(event));
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void MonthCalendar::changeEvent(QEvent *event)
{
    // Qt's grid has already taken the new locale's first weekday; weeks here
    // start on Sunday in every locale.
    if (event->type() == QEvent::LocaleChange) {
        grid_->setFirstDayOfWeek(Qt::Sunday);
        showTitle();
    }
    QWidget::changeEvent(event);
}

QToolButton *MonthCalendar::stepButton(const char *name, const QString &glyph, const QString &function,
                                       int months)
{
    auto *button = new QToolButton(header_);
    button->setObjectName(QLatin1String(name));
    button->setText(glyph);
    button->setToolTip(function);
    button->setAccessibleName(function);
    button->setAutoRaise(true);
    button->setAutoRepeat(true);
    connect(button, &QToolButton::clicked, this, [this, months] { step(months); });
    return button;
}

void MonthCalendar::step(int months)
{
    // Qt lowers the day to the new month's last where that month is shorter.
    setCurrentDate(currentDate().addMonths(months));
}

bool MonthCalendar::moveByKey(const QKeyEvent &key)
{
    // Keys that may leave the month go through setCurrentDate, which moves
    // the grid's range along; Home, End and Enter stay with Qt.
    const int months = key.modifiers() & Qt::ControlModifier ? 12 : 1;
    switch (key.key()) {
    case Qt::Key_Left:
        setCurrentDate(currentDate().addDays(-1));
        return true;
    case Qt::Key_Right:
        setCurrentDate(currentDate().addDays(1));
        return true;
    case Qt::Key_Up:
        setCurrentDate(currentDate().addDays(-7));
        return true;
    case Qt::Key_Down:
        setCurrentDate(currentDate().addDays(7));
        return true;
    case Qt::Key_PageUp:
        step(-months);
        return true;
    case Qt::Key_PageDown:
        step(months);
        return true;
    default:
        return false;
    }
}

void MonthCalendar::showTitle()
{
    const QString text = locale().standaloneMonthName(grid_->monthShown(), QLocale::LongFormat) +
                         QStringLiteral(", ") + QString::number(grid_->yearShown());
    title_->setText(text);
    // A screen reader entering the grid hears which month it holds.
    days_->setAccessibleName(text);
}

} // namespace redeem::dialogs
