#pragma once

#include <QString>
#include <QUrl>

// The size class of a catalogue image variant.
enum QVRImageType : int {
    QVRImageTypeBig = 0,
    QVRImageTypeSmall = 1,
};

// URLs of the sized variants of catalogue images: "a.jpg" becomes "a_384x216.jpg".
namespace NSURLQVR {
QUrl fallbackImageUrlWithString(const QString& text, int type);
// The same for a screen of the given scale.
QUrl fallbackImageUrlWithString(const QString& text, int type, double screenScale);
QString suffixForType(int type, double screenScale);
} // namespace NSURLQVR
