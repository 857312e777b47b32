#pragma once

#include <QFont>
#include <QString>

// The title and tab-bar fonts. Sizes are in points of the layout, drawn as that many pixels.
namespace UIFontQVR {
QFont tabBarFont();
QFont titleFontLarge();
QFont titleFontMedium();

// A font by its design name: "MyriadPro-Semibold", "HelveticaNeue" and "HelveticaNeue-Light" are
// served by the semibold, regular and light faces shipped in the resources. Unknown names give
// the platform's font.
QFont fontWithName(const QString& name, int size);
// The regular face, for the texts the Parts set in the system font.
QFont systemFontOfSize(int size);
} // namespace UIFontQVR
