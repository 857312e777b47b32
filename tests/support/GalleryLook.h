#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The application's look for the galleries of views: the palette of the look helpers and the
// shipped Open Sans faces.
namespace GalleryLook {

inline const QColor panel{0x17, 0x18, 0x1a};
inline const QColor charcoal{0x2c, 0x31, 0x34};
inline const QColor accent{0xe9, 0x08, 0x00};
inline const QColor title{0xff, 0xff, 0xff};
inline const QColor text{0xcc, 0xcc, 0xcc};
inline const QColor secondary{0x95, 0x95, 0x95};

// A face of resources/fonts ("OpenSans-Semibold.ttf") at a pixel size; the application's font
// when it cannot be loaded.
QFont font(const QString& file, int pixelSize);

} // namespace GalleryLook
