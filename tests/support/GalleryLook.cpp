/*
 * Turns a font file from the resources into a QFont, remembering by file name the families each
 * file gave.
 */
#include "tests/support/GalleryLook.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>

namespace GalleryLook {

QFont font(const QString& file, int pixelSize) {
    // Each face is added to the font database once.
    static QHash<QString, QStringList> families;
    if (!families.contains(file)) {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + file);
        families.insert(file, QFontDatabase::applicationFontFamilies(id));
    }
    const QStringList& found = families[file];
    // A file that failed to load is remembered as an empty list, so it is not tried again and gets
    // the application's font.
    QFont font = found.isEmpty() ? QApplication::font() : QFont(found.first());
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace GalleryLook
