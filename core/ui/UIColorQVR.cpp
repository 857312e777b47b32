/*
 * Makes opaque colours from fixed channel values, from hex text or at random. Hex text loses its
 * "#" and is upper-cased before scanning, then the low 24 bits are split into red, green and blue.
 */
#include "core/ui/UIColorQVR.h"

#include <QRandomGenerator>

#include <limits>

namespace UIColorQVR {

namespace {

// Channels run from 0 to 255 and are scaled to 0 to 1, so 0x73 (115) becomes about 0.451.
QColor rgb(int red, int green, int blue) {
    return QColor::fromRgbF(float(red / 255.0), float(green / 255.0), float(blue / 255.0), 1.0f);
}

// Knows upper-case letters only, so callers must upper-case the text first; -1 marks a character
// that is no hex digit.
int hexDigit(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Reads like a hex scanner: leading white space and "0X" skipped, up to the first non-hex digit;
// a value beyond 32 bits reads as the largest one.
quint32 scanHex(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    // The prefix is skipped only when a digit follows it: "0XFF" reads as 255, while "0XG" reads
    // its "0" and stops at the "X".
    if (i + 1 < text.size() && text.at(i) == u'0' && text.at(i + 1) == u'X' &&
        i + 2 < text.size() && hexDigit(text.at(i + 2)) >= 0)
        i += 2;
    constexpr quint32 kLargest = std::numeric_limits<quint32>::max();
    quint32 value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            break;
        // Above 0x0FFFFFFF another shift would push out the top digit, so the value sticks at the
        // largest. "123456789" has reached 0x12345678 when the "9" arrives and becomes 0xFFFFFFFF.
        value = value > kLargest >> 4 ? kLargest : (value << 4) | quint32(digit);
    }
    return value;
}

} // namespace

QColor colorFromHexString(const QString& hex) {
    QString cleaned = hex;
    cleaned.remove(u'#');
    const quint32 value = scanHex(cleaned.toUpper());
    // Bits above the low 24 are ignored, so "80112233" gives 0x11, 0x22, 0x33. Text without digits
    // scans as 0 and gives black.
    return rgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QColor randomColor() {
    QRandomGenerator* random = QRandomGenerator::global();
    const quint32 a = random->generate();
    const quint32 b = random->generate();
    const quint32 c = random->generate();
    // Hue stays below 1, and saturation and brightness run from 0.5 to about 0.996, which keeps
    // out dark and greyish colours.
    const double hue = double(a % 256) / 256.0;
    const double saturation = double(b % 128) / 256.0 + 0.5;
    const double brightness = double(c % 128) / 256.0 + 0.5;
    return QColor::fromHsvF(float(hue), float(saturation), float(brightness), 1.0f);
}

QColor playerNavigationBarColor() {
    return rgb(0x73, 0x73, 0x73);
}
QColor tabBarNormalTextColor() {
    return colorFromHexString(QStringLiteral("686868"));
}
QColor tabBarSelectedTextColor() {
    return colorFromHexString(QStringLiteral("ffffff"));
}
QColor contentSliderTitleSelectedTextColor() {
    return rgb(0xCD, 0xCD, 0xCD);
}
QColor contentSliderTitleTextColor() {
    return rgb(0xCC, 0xCC, 0xCC);
}
QColor contentSliderSubtitleSelectedTextColor() {
    return rgb(0x84, 0x85, 0x8A);
}
QColor contentSliderSubtitleTextColor() {
    return rgb(0x95, 0x95, 0x95);
}
QColor QVRBackgroundColor() {
    return rgb(0x2C, 0x31, 0x34);
}
QColor QVRSettingsBackgroundColor() {
    return rgb(0x17, 0x18, 0x1A);
}
QColor QVRSignupLinkColor() {
    return rgb(0xE9, 0x08, 0x00);
}

} // namespace UIColorQVR
