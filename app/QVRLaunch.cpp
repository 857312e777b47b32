/*
 * Registers the delegate's type and the storyboard factory, then hands control to
 * Application::main, whose result is returned.
 */
#include "app/QVRLaunch.h"

#include "app/QVRAppDelegate.h"
#include "app/QVRStoryboard.h"
#include "platform/foundation/Application.h"

namespace QVRLaunch {

int run(int argc, char* argv[]) {
    // Application::main gets the delegate by name only, so its type is registered first.
    qRegisterMetaType<QVRAppDelegate*>();
    Application::setMainStoryboard([] { return new QVRStoryboard; });
    return Application::main(argc, argv, QString(), QVRAppDelegate::staticMetaObject.className());
}

} // namespace QVRLaunch
