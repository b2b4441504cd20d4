#pragma once

#include <QPixmap>
#include <QTableView>

namespace redeem::dialogs {

// The search dialog's read-only grid: a picture stretched under the data
// cells, every other row light yellow, no grid lines and no border.
class SearchGrid : public QTableView {
    Q_OBJECT

  public:
    explicit SearchGrid(QWidget *parent = nullptr);

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QPixmap background_;
};

} // namespace redeem::dialogs
