#pragma once

#include <QString>

class QWidget;

// Pictures of widgets for reviewing the look: build/screenshots/NAME.png.
namespace Screenshot {

// Where the pictures go.
QString directory();

// Saves widget.grab() as PNG under the directory. The name may hold folders ("login/sheet"),
// which are made as needed; ".png" is added when missing. A name that would leave the directory
// (absolute, or with "..") saves nothing. Returns the file written, or an empty string.
QString save(QWidget& widget, const QString& name);

} // namespace Screenshot
