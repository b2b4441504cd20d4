/*
 * Loads a BMP file of the host directory as a pixmap, with one error text for a file that cannot
 * be opened and another for content that cannot be decoded.
 */
#include "hostfiles/pictures.h"

#include "platform/error.h"

#include <QFile>
#include <QImageReader>

namespace redeem::hostfiles {

QPixmap loadPicture(const QString &hostDirectory, const QString &fileName)
{
    const QString path = hostDirectory + fileName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    QImageReader reader(&file, "bmp");
    const QImage image = reader.read();
    if (image.isNull())
        throw Error(QStringLiteral("Bitmap image is not valid: \"%1\"").arg(path));
    // QPixmap needs a running QGuiApplication.
    return QPixmap::fromImage(image);
}

} // namespace redeem::hostfiles
