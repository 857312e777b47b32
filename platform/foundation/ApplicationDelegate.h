#pragma once

#include <QVariantMap>

class Application;
class Window;

// What the application tells its delegate. Every call is optional.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool didFinishLaunchingWithOptions(Application* application,
                                               const QVariantMap& options) {
        return true;
    }

    // The window is made by the application before launch finishes.
    virtual Window* window() const { return nullptr; }
    virtual void setWindow(Window* window) {}
};
