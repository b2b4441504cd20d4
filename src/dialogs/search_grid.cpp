#include "dialogs/search_grid.h"

#include <QHeaderView>
#include <QLinearGradient>
#include <QPainter>

namespace redeem::dialogs {
namespace {

// A soft paper-like wash; the rows show it through their cells.
QPixmap cellBackground()
{
    QPixmap picture(64, 64);
    QPainter painter(&picture);
    QLinearGradient wash(0, 0, 64, 64);
    wash.setColorAt(0, QColor(255, 255, 255));
    wash.setColorAt(1, QColor(232, 240, 250));
    painter.fillRect(picture.rect(), wash);
    return picture;
}

} // namespace

SearchGrid::SearchGrid(QWidget *parent) : QTableView(parent), background_(cellBackground())
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(18);
    // Row numbers mean nothing in a search result; the current cell shows
    // where the cursor is.
    verticalHeader()->hide();
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setStyleSheet(QStringLiteral("QTableView { background: transparent; border: none;"
                                 " alternate-background-color: rgb(255, 255, 128); }"
                                 "QHeaderView::section { background: palette(button); text-align: left; }"));
}

void SearchGrid::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        painter.drawPixmap(viewport()->rect(), background_);
    }
    QTableView::paintEvent(event);
}

} // namespace redeem::dialogs
