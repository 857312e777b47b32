#pragma once

#include <QString>

class QImage;
class QWidget;

// Pictures of widgets for reviewing the look: build/screenshots/NAME.png.
namespace Screenshot {

// Where the pictures go.
QString directory();

// Saves widget.grab() as PNG under the directory. The name may hold folders ("login/sheet"),
// which are made as needed; ".png" is added when missing. A name that would leave the directory
// (absolute, or with "..") saves nothing. Returns the file written, or an empty string.
QString save(QWidget& widget, const QString& name);
// The same for a picture taken otherwise (from the screen).
QString save(const QImage& image, const QString& name);

} // namespace Screenshot
