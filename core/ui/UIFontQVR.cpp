/*
 * Turns design font names into fonts by loading the shipped face on first use and remembering its
 * family name. A name with no face, or a face that fails to load, falls back to the application
 * font. The title fonts and the system font go through this lookup, while the tab bar starts from
 * the application font directly.
 */
#include "core/ui/UIFontQVR.h"

#include "platform/foundation/Resources.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>

namespace UIFontQVR {

namespace {

// Qt answers -1 when it can't load the font; that and a font without families both give a null
// string.
QString familyOf(const QString& resource) {
    initResources();
    const int id = QFontDatabase::addApplicationFont(resource);
    const QStringList families =
        id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families.isEmpty() ? QString() : families.first();
}

// The weight is kept beside the file because a family name alone does not say which of its weights
// to use.
struct Face {
    QString resource;
    QFont::Weight weight;
};

// The design names of the Parts and the shipped faces that stand for them.
const QHash<QString, Face>& faces() {
    static const QHash<QString, Face> known = {
        {QStringLiteral("MyriadPro-Semibold"),
         {QStringLiteral(":/fonts/OpenSans-Semibold.ttf"), QFont::DemiBold}},
        {QStringLiteral("HelveticaNeue"),
         {QStringLiteral(":/fonts/OpenSans-Regular.ttf"), QFont::Normal}},
        {QStringLiteral("HelveticaNeue-Light"),
         {QStringLiteral(":/fonts/OpenSans-Light.ttf"), QFont::Light}},
    };
    return known;
}

QString familyForName(const QString& name) {
    // Failures are stored too, as an empty family, so each name is looked up and loaded at most
    // once. The map has no lock, so keep calls on one thread.
    static QHash<QString, QString> loaded;
    const auto known = loaded.constFind(name);
    if (known != loaded.constEnd())
        return *known;
    const auto face = faces().constFind(name);
    const QString family = face != faces().constEnd() ? familyOf(face->resource) : QString();
    loaded.insert(name, family);
    return family;
}

} // namespace

QFont fontWithName(const QString& name, int size) {
    const QString family = familyForName(name);
    QFont font = family.isEmpty() ? QApplication::font() : QFont(family);
    // A non-empty family means the name is in faces(), so value() finds a real entry here.
    if (!family.isEmpty())
        font.setWeight(faces().value(name).weight);
    // The size must be above 0, as Qt ignores other pixel sizes.
    font.setPixelSize(size);
    return font;
}

QFont systemFontOfSize(int size) {
    return fontWithName(QStringLiteral("HelveticaNeue"), size);
}

QFont tabBarFont() {
    QFont font = QApplication::font();
    font.setPixelSize(12);
    return font;
}

QFont titleFontLarge() {
    return fontWithName(QStringLiteral("MyriadPro-Semibold"), 32);
}

QFont titleFontMedium() {
    return fontWithName(QStringLiteral("MyriadPro-Semibold"), 14);
}

} // namespace UIFontQVR
