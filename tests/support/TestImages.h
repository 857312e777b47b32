#pragma once

#include <QByteArray>
#include <QColor>
#include <QPixmap>
#include <QSize>

// Pictures for tests of image loading and drawing.
namespace TestImages {
// A PNG file of one colour.
QByteArray png(const QColor& color, QSize size = {16, 9});
// The colour at the point of the picture (in its device pixels).
QColor colorAt(const QPixmap& image, QPoint point);
} // namespace TestImages
