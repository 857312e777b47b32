#pragma once

#include <QFont>
#include <QString>

// The title and tab-bar fonts. Sizes are in points of the layout, drawn as that many pixels.
namespace UIFontQVR {
QFont tabBarFont();
QFont titleFontLarge();
QFont titleFontMedium();

// A font by its design name; "MyriadPro-Semibold" is served by the semibold face shipped in the
// resources. Unknown names give the system font.
QFont fontWithName(const QString& name, int size);
} // namespace UIFontQVR
