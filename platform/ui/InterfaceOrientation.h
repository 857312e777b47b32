#pragma once

class QSize;
class QWidget;

// How the interface is turned. A desktop window has no sensor: its aspect decides, wider than
// tall being landscape.
enum class InterfaceOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

bool isPortrait(InterfaceOrientation orientation);
bool isLandscape(InterfaceOrientation orientation);

InterfaceOrientation orientationForSize(const QSize& size);
// The orientation of the window that holds the widget; without one, that of the application's
// window; landscape when there is neither (the window opens wider than tall).
InterfaceOrientation orientationOfWidget(const QWidget* widget);
// The orientation of the application's window, as the status bar would report it.
InterfaceOrientation statusBarOrientation();
