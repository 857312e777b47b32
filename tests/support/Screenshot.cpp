/*
 * Writes widget grabs and images as PNG files below the build's screenshots folder, with the
 * widget overload handing its grab to the image one.
 */
#include "tests/support/Screenshot.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace Screenshot {

QString directory() {
    return QStringLiteral(QVR_BUILD_DIR "/screenshots");
}

QString save(QWidget& widget, const QString& name) {
    return save(widget.grab().toImage(), name);
}

QString save(const QImage& image, const QString& name) {
    // Cleaning first resolves inner dots: "a/../b" becomes "b" and passes, while "a/../../b"
    // becomes "../b" and is refused.
    const QString relative = QDir::cleanPath(name);
    if (relative.isEmpty() || relative == u"." || QDir::isAbsolutePath(relative) ||
        relative == u".." || relative.startsWith(u"../"))
        return {};
    QString path = directory() + u'/' + relative;
    if (!path.endsWith(u".png", Qt::CaseInsensitive))
        path += u".png";
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return {};
    if (image.isNull() || !image.save(path, "PNG"))
        return {};
    return path;
}

} // namespace Screenshot
