#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

namespace redeem::cashing {

// Draws the cells of the line grid; for the tick column, after the grid's own drawing the
// cell background picture is stretched over the cell and the ticked or
// unticked picture is centred on it, both placed by the ticked picture's
// size. The pictures belong to the window and are read at each drawing.
class TickCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    TickCellDelegate(const QPixmap &checked, const QPixmap &unchecked, const QPixmap &background,
                     QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

  protected:
    // Clicks and keys on the cell are the window's to handle.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

  private:
    const QPixmap &checked_;
    const QPixmap &unchecked_;
    const QPixmap &background_;
};

} // namespace redeem::cashing
