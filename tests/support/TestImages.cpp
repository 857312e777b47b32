/*
 * Makes single-colour PNG bytes by encoding an image into memory, and reads back one pixel of a
 * pixmap by converting it to an image.
 */
#include "tests/support/TestImages.h"

#include <QBuffer>
#include <QImage>

namespace TestImages {

QByteArray png(const QColor& color, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QColor colorAt(const QPixmap& image, QPoint point) {
    return image.toImage().pixelColor(point);
}

} // namespace TestImages
