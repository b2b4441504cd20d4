/*
 * Paints the grid's cells in layers, the standard drawing first and the tick pictures over it,
 * choosing the picture from the model's text and taking no input itself.
 */
#include "cashing/tick_cell_delegate.h"

#include "cashing/line_grid_model.h"

#include <QPainter>

namespace redeem::cashing {

TickCellDelegate::TickCellDelegate(const QPixmap &checked, const QPixmap &unchecked,
                                   const QPixmap &background, QObject *parent)
    : QStyledItemDelegate(parent), checked_(checked), unchecked_(unchecked), background_(background)
{
}

void TickCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // Under any other model, a proxy included, the cast gives null and the standard drawing stands
    // alone.
    const auto *lines = qobject_cast<const LineGridModel *>(index.model());
    if (!lines || !lines->isTickColumn(index.column()))
        return;
    const QRect cell = option.rect;
    if (!background_.isNull())
        painter->drawPixmap(cell, background_);
    // Both pictures are placed by the ticked picture's size, as integers
    // rounding toward zero.
    const int x = (cell.width() - checked_.width()) / 2;
    // A picture 18 high in a cell 15 high gives -3 / 2 = -1, so it starts one pixel above the
    // cell.
    const int y = (cell.height() - checked_.height()) / 2;
    const bool ticked = index.data(Qt::DisplayRole).toString() == QStringLiteral("T");
    const QPixmap &picture = ticked ? checked_ : unchecked_;
    if (!picture.isNull())
        painter->drawPixmap(cell.left() + x, cell.top() + y, picture);
}

bool TickCellDelegate::editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &,
                                   const QModelIndex &)
{
    // The base class would toggle a checkable item here; false leaves the event unhandled.
    return false;
}

} // namespace redeem::cashing
