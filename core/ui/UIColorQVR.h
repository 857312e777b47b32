#pragma once

#include <QColor>
#include <QString>

// The application's colour palette and the hex-colour reader.
namespace UIColorQVR {
// Six hex digits, with or without "#"; reading stops at the first non-hex character.
QColor colorFromHexString(const QString& hex);
QColor randomColor();

QColor playerNavigationBarColor();
QColor tabBarNormalTextColor();
QColor tabBarSelectedTextColor();
QColor contentSliderTitleSelectedTextColor();
QColor contentSliderTitleTextColor();
QColor contentSliderSubtitleSelectedTextColor();
QColor contentSliderSubtitleTextColor();
QColor QVRBackgroundColor();
QColor QVRSettingsBackgroundColor();
QColor QVRSignupLinkColor();
} // namespace UIColorQVR
