#pragma once

#include <QPixmap>
#include <QSizeF>
#include <QString>

// Pictures of the application by name ("no_image_small", "btn_season.png"): an SVG of that name
// is drawn at the screen's scale, else a PNG is read. The images folder of the resources is
// searched first, then the folders added here. A name that is found nowhere gives a null
// picture, which views draw as nothing.
namespace Images {
// At the picture's own size in points when size is empty, else drawn to fill that size.
QPixmap imageNamed(const QString& name, const QSizeF& size = {});
// The file that imageNamed would read, or an empty text.
QString pathForName(const QString& name);
bool isVector(const QString& path);
void addSearchPath(const QString& directory);
} // namespace Images
