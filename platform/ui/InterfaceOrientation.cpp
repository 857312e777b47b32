/*
 * Derives the orientation from window sizes: a widget's own window is asked first, then the
 * application's window, and landscape is the last resort. Sizes give only Portrait or
 * LandscapeRight.
 */
#include "platform/ui/InterfaceOrientation.h"

#include "platform/foundation/Application.h"
#include "platform/ui/Window.h"

#include <QSize>
#include <QWidget>

bool isPortrait(InterfaceOrientation orientation) {
    return orientation == InterfaceOrientation::Portrait ||
           orientation == InterfaceOrientation::PortraitUpsideDown;
}

bool isLandscape(InterfaceOrientation orientation) {
    return !isPortrait(orientation);
}

InterfaceOrientation orientationForSize(const QSize& size) {
    // A square counts as portrait: 800x800 is not wider than tall.
    return size.width() > size.height() ? InterfaceOrientation::LandscapeRight
                                        : InterfaceOrientation::Portrait;
}

InterfaceOrientation orientationOfWidget(const QWidget* widget) {
    const QWidget* top = widget ? widget->window() : nullptr;
    // A widget not yet placed in a window is its own top level, and its size then says nothing
    // about the screen, so a hidden one counts only if it is a Window.
    if (top && (qobject_cast<const Window*>(top) || top->isVisible()))
        return orientationForSize(top->size());
    return statusBarOrientation();
}

InterfaceOrientation statusBarOrientation() {
    const Application* application = Application::sharedApplication();
    const Window* window = application ? application->window() : nullptr;
    return window ? orientationForSize(window->size()) : InterfaceOrientation::LandscapeRight;
}
