/*
 * Paints three small pictures in memory and saves them as bitmaps; a picture that cannot be
 * written throws and ends the run, leaving those already saved.
 */
#include "demo/demo_pictures.h"

#include "hostfiles/host_file_names.h"
#include "platform/error.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace redeem::demo {
namespace {

QImage box(bool ticked)
{
    QImage image(15, 15, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 255));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(80, 90, 130), 1));
    // The half-pixel offset puts the one-pixel pen on pixel centres, so the antialiased frame
    // stays sharp. It runs from 0.5 to 13.5 and covers pixels 0 to 13; the last row and column of
    // the 15 keep the background.
    painter.drawRect(QRectF(0.5, 0.5, 13, 13));
    if (ticked) {
        QPainterPath tick;
        tick.moveTo(3, 7.5);
        tick.lineTo(6, 10.5);
        tick.lineTo(11.5, 3.5);
        painter.setPen(QPen(QColor(20, 120, 40), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
    }
    return image;
}

QImage cellBackground()
{
    QImage image(38, 18, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient shade(0, 0, 0, 18);
    shade.setColorAt(0, QColor(236, 240, 252));
    shade.setColorAt(1, QColor(214, 222, 244));
    painter.fillRect(image.rect(), shade);
    return image;
}

void save(const QImage &image, const QString &path)
{
    // The format is given explicitly, so the file name's extension doesn't decide it.
    if (!image.save(path, "BMP"))
        throw Error(QStringLiteral("Cannot write the picture %1.").arg(path));
}

} // namespace

void writeTickPictures(const QString &dir)
{
    save(box(true), dir + hostfiles::checkedPictureFile);
    save(box(false), dir + hostfiles::uncheckedPictureFile);
    save(cellBackground(), dir + hostfiles::cellBackgroundFile);
}

} // namespace redeem::demo
