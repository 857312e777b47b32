#pragma once

#include <QByteArray>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class QVRPlayerViewController;
class QWidget;
class TabBarController;
class ViewController;
class Window;

// A person on the running application's window: taps and keys through the window as the
// platform delivers them, on controls found by their object names, waiting (with a limit) for
// what the screens show, and a screenshot at each step under screenshots/road/.
class RoadDriver {
public:
    struct Account {
        QString user;
        QString password;
    };

    RoadDriver(QString serviceURL, Account account);

    // Runs the application's own start; the road begins from its event loop once the window
    // shows and the window closes after it, as a person would close it. The start's exit status.
    int runApplication(int argc, char* argv[]);

    // The session cookie's values seen during the run.
    const QSet<QByteArray>& sessionCookies() const { return m_sessionCookies; }

    // The road, from the application's event loop.
    void drive();

private:
    void road();

    void firstStart();
    void home();
    void seriesAndSeasons();
    void episodeLogInAndPlay();
    void player();
    void live();
    void listing();
    void settingsAndHelp();
    void logOut();
    void showBars(QVRPlayerViewController* player);

    // Finding and using screens and controls.
    template <typename T>
    T* screenWhen(const std::function<ViewController*()>& where,
                  const std::function<bool(T&)>& ready);
    bool loaded(ViewController& screen) const;
    bool tabTo(QWidget* target);
    template <typename T = QWidget> T* shown(const QString& name) const;
    bool reachable(QWidget* widget, QPoint at) const;
    QString whatIsAt(QWidget* widget, QPoint at) const;
    void tap(QWidget* widget);
    void tap(QWidget* widget, QPoint at);
    void press(Qt::Key key);
    void type(const QString& text);
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs);
    void settle(int ms = 300);
    void shoot(const QString& step);
    void noteSessionCookie();
    QString alertText(const char* name) const;
    void answerAlert();

    // Where the screens are.
    TabBarController* tabs() const;
    ViewController* topOfTab(int index) const;
    ViewController* presentedOverHome() const;
    QVRPlayerViewController* presentedPlayer() const;
    QVRPlayerViewController* playerOnScreen() const;
    void openTab(int index);

    QString m_serviceURL;
    Account m_account;
    QPointer<Window> m_window;
    int m_shots = 0;
    QSet<QByteArray> m_sessionCookies;
};
