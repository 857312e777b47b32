/*
 * Runs the program from start to exit and decides which addresses may be passed to the desktop.
 * main() sets up Qt, loads the settings, creates the delegate by class name, then builds the
 * storyboard and window and enters the event loop. Missing settings, an empty service host or an
 * unusable delegate class end it with status 2 before a window exists. Its objects live on its
 * stack, so their order of declaration is also the reverse of their order of destruction.
 */
#include "platform/foundation/Application.h"

#include "platform/foundation/ApplicationDelegate.h"
#include "platform/foundation/BuildSettings.h"
#include "platform/foundation/Resources.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMetaType>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace {
Application* g_application = nullptr;

// A static inside a function is built on first use, so setMainStoryboard() works even when called
// during static initialisation, before main().
Application::StoryboardFactory& mainStoryboardFactory() {
    static Application::StoryboardFactory factory;
    return factory;
}

// Types are registered as pointers, so for "Foo" the lookup is for "Foo*". An unregistered name,
// or a class without an invokable default constructor, gives null.
QObject* makeDelegate(const QString& className) {
    const QMetaType type = QMetaType::fromName((className + u'*').toUtf8());
    const QMetaObject* meta = type.isValid() ? type.metaObject() : nullptr;
    return meta ? meta->newInstance() : nullptr;
}
} // namespace

Application* Application::sharedApplication() {
    return g_application;
}

void Application::setMainStoryboard(StoryboardFactory factory) {
    mainStoryboardFactory() = std::move(factory);
}

// The address must be absolute, and each scheme needs its own essential part: "mailto:" without a
// recipient and "https:" without a host are both refused.
bool Application::canOpenURL(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative())
        return false;
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool Application::openURL(const QUrl& url) {
    return canOpenURL(url) && QDesktopServices::openUrl(url);
}

QString Application::shortVersionString() {
    return QStringLiteral(QVR_VERSION);
}

int Application::main(int argc, char* argv[], const QString& principalClassName,
                      const QString& delegateClassName) {
    Q_UNUSED(principalClassName);
    // Comes before BuildSettings::locate(), which uses the application's arguments and its
    // directory.
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qvr"));
    QApplication::setOrganizationName(QStringLiteral("qvr"));
    QApplication::setApplicationVersion(shortVersionString());
    initResources();

    const QString settingsFile = BuildSettings::locate(QApplication::arguments());
    if (settingsFile.isEmpty()) {
        std::fprintf(stderr, "qvr: no settings file; pass --settings FILE or set QVR_SETTINGS\n");
        return 2;
    }
    BuildSettings settings = BuildSettings::fromFile(settingsFile);
    if (settings.serviceHost.isEmpty()) {
        std::fprintf(stderr, "qvr: %s names no service host ([service] host)\n",
                     qPrintable(settingsFile));
        return 2;
    }
    // Must precede the delegate's creation, since code it starts, such as CrashReporter, reads the
    // current settings once and keeps a copy.
    BuildSettings::setCurrent(settings);

    Application application;
    g_application = &application;

    std::unique_ptr<QObject> delegateObject(makeDelegate(delegateClassName));
    // The cast crosses from QObject to an unrelated base, which needs the run-time type. It yields
    // null both for a failed creation and for a class that is no delegate.
    auto* delegate = dynamic_cast<ApplicationDelegate*>(delegateObject.get());
    if (!delegate) {
        std::fprintf(stderr, "qvr: no application delegate class %s\n",
                     qPrintable(delegateClassName));
        return 2;
    }
    application.m_delegateObject = delegateObject.get();
    application.m_delegate = delegate;

    // Made before the window, so it outlives every screen it made.
    const StoryboardFactory& makeStoryboard = mainStoryboardFactory();
    const std::unique_ptr<Storyboard> storyboard(makeStoryboard ? makeStoryboard() : nullptr);
    Window window;
    application.m_window = &window;
    // The delegate gets the window before the launch call, so it can already use it there.
    delegate->setWindow(&window);
    delegate->didFinishLaunchingWithOptions(&application, {});
    if (storyboard)
        window.setRootViewController(storyboard->instantiateInitialViewController());
    window.show();

    const int status = QApplication::exec();
    // Cleared before the locals are destroyed, so code running during teardown gets null from
    // sharedApplication().
    g_application = nullptr;
    return status;
}
