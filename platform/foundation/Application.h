#pragma once

#include <QString>

#include <functional>

// The application leaves the screen (its window minimised or hidden) and comes back; posted by
// the window, with the application (or nothing) as object. Losing the focus is neither.
inline const QString UIApplicationDidEnterBackgroundNotification =
    QStringLiteral("UIApplicationDidEnterBackgroundNotification");
inline const QString UIApplicationWillEnterForegroundNotification =
    QStringLiteral("UIApplicationWillEnterForegroundNotification");

class ApplicationDelegate;
class QApplication;
class QObject;
class QUrl;
class Storyboard;
class Window;

// The application object: the event loop, the settings of the build, the window and the
// delegate that is told about launch.
class Application {
public:
    // Runs the application. The delegate class is found by its name among the registered
    // QObject classes (qRegisterMetaType<T*>()); it must derive from ApplicationDelegate and have
    // a Q_INVOKABLE constructor. The principal class name is kept for symmetry and may be empty.
    static int main(int argc, char* argv[], const QString& principalClassName,
                    const QString& delegateClassName);

    static Application* sharedApplication();

    // The main storyboard, made by main() before the application runs. Its initial scene becomes
    // the window's root once the delegate has finished launching, and the window then shows.
    using StoryboardFactory = std::function<Storyboard*()>;
    static void setMainStoryboard(StoryboardFactory factory);

    // Hands a web or mail address to the desktop (its browser or mail program); any other
    // scheme, and an empty address, opens nothing, since a page or a configuration could
    // otherwise start whatever program handles it. Answers whether it was handed over.
    static bool openURL(const QUrl& url);
    static bool canOpenURL(const QUrl& url);

    // The version of the build ("1.0.0"), also the application's version.
    static QString shortVersionString();

    ApplicationDelegate* delegate() const { return m_delegate; }
    Window* window() const { return m_window; }

private:
    Application() = default;
    ApplicationDelegate* m_delegate = nullptr;
    QObject* m_delegateObject = nullptr;
    Window* m_window = nullptr;
};
