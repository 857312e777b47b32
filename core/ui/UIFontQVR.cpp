#include "core/ui/UIFontQVR.h"

#include "platform/foundation/Resources.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>

namespace UIFontQVR {

namespace {

QString familyOf(const QString& resource) {
    initResources();
    const int id = QFontDatabase::addApplicationFont(resource);
    const QStringList families =
        id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families.isEmpty() ? QString() : families.first();
}

QString familyForName(const QString& name) {
    static const QHash<QString, QString> resources = {
        {QStringLiteral("MyriadPro-Semibold"), QStringLiteral(":/fonts/OpenSans-Semibold.ttf")},
    };
    static QHash<QString, QString> loaded;
    const auto known = loaded.constFind(name);
    if (known != loaded.constEnd())
        return *known;
    const QString family = resources.contains(name) ? familyOf(resources.value(name)) : QString();
    loaded.insert(name, family);
    return family;
}

} // namespace

QFont fontWithName(const QString& name, int size) {
    const QString family = familyForName(name);
    QFont font = family.isEmpty() ? QApplication::font() : QFont(family);
    if (!family.isEmpty())
        font.setWeight(QFont::DemiBold);
    font.setPixelSize(size);
    return font;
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
