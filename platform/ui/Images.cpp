/*
 * Turns a picture name into a file through a Qt search prefix, then renders the SVG or reads the
 * PNG and keeps the result in QPixmapCache. Lookups and added folders both pass through
 * ensureSearchPaths first, so the resources are registered before anything else. A failure at any
 * stage comes back as a null pixmap.
 */
#include "platform/ui/Images.h"

#include "platform/foundation/Resources.h"
#include "platform/ui/Screen.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>

namespace {

const QString kSearchPrefix = QStringLiteral("qvrimages");

void ensureSearchPaths() {
    // The static's initialiser runs once, on the first call; repeating it would add the same
    // folder to the prefix again.
    static const bool done = [] {
        initResources();
        QDir::addSearchPath(kSearchPrefix, QStringLiteral(":/images"));
        return true;
    }();
    Q_UNUSED(done);
}

// The Parts name some pictures with the suffix of their original format.
QString baseName(const QString& name) {
    // "btn_season.png" becomes "btn_season", so an SVG of that name can stand in for the PNG asked
    // for. At most one suffix is taken off.
    for (const char* suffix : {".png", ".svg", ".jpg"}) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return name.chopped(int(qstrlen(suffix)));
    }
    return name;
}

QPixmap renderVector(const QString& path, const QSizeF& size, double scale) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    const QSizeF points = size.isEmpty() ? QSizeF(renderer.defaultSize()) : size;
    if (points.isEmpty())
        return {};
    // Rounded up so that no part of a point is lost: 33.3 points at scale 2 are 66.6 pixels, so
    // 67.
    QPixmap pixmap(
        QSize(int(std::ceil(points.width() * scale)), int(std::ceil(points.height() * scale))));
    pixmap.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is changed further. The pixel ratio is set
        // only after it, so painting here works in plain pixels and pixmap.size() covers the whole
        // picture.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    }
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QPixmap readRaster(const QString& path, const QSizeF& size, double scale) {
    QPixmap pixmap(path);
    // Without a size the picture goes back as read, neither scaled nor given a ratio here.
    if (pixmap.isNull() || size.isEmpty())
        return pixmap;
    pixmap =
        pixmap.scaled((size * scale).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

} // namespace

namespace Images {

QString pathForName(const QString& name) {
    if (name.isEmpty())
        return {};
    ensureSearchPaths();
    const QString base = baseName(name);
    // The order matters: where both files exist, the SVG wins.
    for (const char* suffix : {".svg", ".png"}) {
        const QString candidate = kSearchPrefix + u':' + base + QLatin1String(suffix);
        const QFileInfo info(candidate);
        if (info.exists())
            return info.filePath();
    }
    return {};
}

bool isVector(const QString& path) {
    return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

QPixmap imageNamed(const QString& name, const QSizeF& size) {
    const QString path = pathForName(name);
    if (path.isEmpty())
        return {};
    const double scale = Screen::mainScreenScale();
    // Size and scale are part of the key because the same file gives different pixels for each; a
    // default size has its own entry.
    const QString key =
        QStringLiteral("qvr:%1:%2x%3@%4").arg(path).arg(size.width()).arg(size.height()).arg(scale);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = isVector(path) ? renderVector(path, size, scale) : readRaster(path, size, scale);
    // A null picture is not cached, so the next call tries the file again.
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void addSearchPath(const QString& directory) {
    // Registering the resources first keeps them ahead of this folder, as search paths are tried
    // in the order they were added.
    ensureSearchPaths();
    QDir::addSearchPath(kSearchPrefix, directory);
}

} // namespace Images
