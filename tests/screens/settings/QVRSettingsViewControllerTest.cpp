/*
 * Checks the account screen's single button and its label against the login state, through logout,
 * failed logout, login by the form and a failed configuration load. The login manager and the
 * stored account name are the shared state, and logIn writes both directly without any login
 * request. The screen takes up such a change when it next appears, so tests call showTabAgain
 * after changing the state behind its back. Requests are answered by the fixture server, whose
 * replies are registered before the action that needs them.
 */
#include "screens/settings/QVRSettingsViewController.h"

#include "platform/foundation/LocalizedString.h"
#include "screens/login/QVRLoginView.h"
#include "screens/views/QVRButton.h"

#include "tests/screens/settings/SettingsTabFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QTcpServer>
#include <QTest>

namespace {

QString text(const char* key) {
    return LocalizedString(QString::fromLatin1(key));
}

class AccountSettings : public SettingsTabFixture {
protected:
    // Puts the app in the logged-in state without the form. The configuration is loaded to the end
    // first, so a later logout already knows its account service. A null name leaves the stored
    // name untouched.
    void logIn(const QString& name) {
        loadConfiguration();
        QVRLoginManager::sharedInstance()->setUserLoggedIn(true);
        if (!name.isNull())
            UserDefaults::standardUserDefaults().setObject(name,
                                                           QVRLoginManager::userAccountNameKey);
    }

    // These accessors go through account() on each call, so after another showTab they read the
    // new screen and not the one it replaced.
    Button* button() const { return account()->logInOutButton(); }
    QString label() const { return account()->lblLogInOutState()->text(); }
    // isHidden() reports the view's own flag. isVisible() would also be false whenever the window
    // or a parent is hidden, and would mix up the two.
    bool statusShown() const { return !account()->statusView()->isHidden(); }
    QString statusMessage() const { return account()->statusView()->textLabel()->text(); }

    void tapButton() { QTest::mouseClick(button(), Qt::LeftButton); }

    void expectLoggedOutTexts() {
        EXPECT_EQ(button()->title(), text("login_title"));
        EXPECT_EQ(label(), text("login_message"));
    }
    // The logout message is a template that takes the account name, so a label with the right
    // sentence but another name fails as well.
    void expectLoggedInTexts(const QString& name) {
        EXPECT_EQ(button()->title(), text("logout_title"));
        EXPECT_EQ(label(), formatString(text("logout_message"), {name}));
    }
};

} // namespace

TEST_F(AccountSettings, SetUpAtViewLoad) {
    showTab();
    EXPECT_EQ(account()->screenName(), QStringLiteral("Settings Screen"));
    EXPECT_EQ(split->delegate(), account());
    // The split view's delegate decides whether the menu is hidden. The answer no for portrait as
    // well as landscape is what keeps the rows reachable beside the detail.
    EXPECT_FALSE(
        account()->shouldHideViewController(*split, menu(), InterfaceOrientation::Portrait));
    EXPECT_FALSE(
        account()->shouldHideViewController(*split, menu(), InterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(qobject_cast<QVRButton*>(button())) << "the status rule hides it like the label";
}

TEST_F(AccountSettings, TheTextsFollowTheLoginStateAtEachAppearance) {
    showTab();
    expectLoggedOutTexts();
    EXPECT_TRUE(button()->isEnabled());
    EXPECT_FALSE(statusShown());

    logIn(QStringLiteral("anna@example.com"));
    // The login state was changed while the screen was already showing. The new appearance is what
    // makes it read the flag and the name again.
    showTabAgain();
    expectLoggedInTexts(QStringLiteral("anna@example.com"));

    // Without a stored name the label keeps what it said.
    UserDefaults::standardUserDefaults().removeObjectForKey(QVRLoginManager::userAccountNameKey);
    // A text that no localized string would produce. Finding it again after the appearance proves
    // that the label was not written at all, while the title checked above was.
    account()->lblLogInOutState()->setText(QStringLiteral("as before"));
    showTabAgain();
    EXPECT_EQ(button()->title(), text("logout_title"));
    EXPECT_EQ(label(), QStringLiteral("as before"));
}

TEST_F(AccountSettings, ALogoutShowsTheLoggedOutTextsAndKeepsTheName) {
    server.on(QStringLiteral("/api/auth/logout"), FixtureServer::Response::json("{}"));
    logIn(QStringLiteral("anna@example.com"));
    showTab();
    expectLoggedInTexts(QStringLiteral("anna@example.com"));
    // A widget only holds the focus in the active window. Without this line the later hasFocus()
    // check could fail although the button behaved correctly.
    QApplication::setActiveWindow(&window);
    button()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button(), Qt::Key_Return);
    EXPECT_FALSE(button()->isEnabled()) << "until the service answers";
    // The button coming back on marks the end of the request, so the texts, the login flag and the
    // request count are read only after this wait.
    ASSERT_TRUE(waitFor([&] { return button()->isEnabled(); }));
    EXPECT_TRUE(button()->hasFocus()) << "the keyboard stays where it was";
    expectLoggedOutTexts();
    EXPECT_FALSE(statusShown());
    EXPECT_FALSE(QVRLoginManager::sharedInstance()->isUserLoggedIn());
    EXPECT_EQ(
        UserDefaults::standardUserDefaults().stringForKey(QVRLoginManager::userAccountNameKey),
        QStringLiteral("anna@example.com"));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/api/auth/logout")).size(), 1);
}

TEST_F(AccountSettings, AFailedLogoutShowsTheStatusViewUntilTheNextAppearance) {
    // Listening briefly obtains a free local port, and closing the server again leaves an address
    // where a connection is refused. The port must be read before close(), which resets it.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString nobody = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    // A null message stands for an empty status text: a 500 answer brings none, while a refused
    // connection brings the localized text for an unreachable host.
    const struct {
        const char* name;
        QString accountService;
        const char* message;
    } cases[] = {
        {"status outside 2xx", server.baseURL() + QStringLiteral("/"), nullptr},
        {"nobody listening", nobody, "cannot_reach_host"},
    };
    // Only the first case reaches this answer. The second names another port as its account
    // service and never gets to the fixture server with its logout.
    server.on(QStringLiteral("/api/auth/logout"), FixtureServer::Response::text("down", 500));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both managers keep their state between rounds. The reset makes logIn load the
        // configuration again, so the second round uses its own account service and not that of
        // the first.
        QVRSettingsManager::resetForTesting();
        QVRLoginManager::resetForTesting();
        serveConfiguration(c.accountService);
        logIn(QStringLiteral("anna@example.com"));
        showTab();
        tapButton();
        ASSERT_TRUE(waitFor([&] { return statusShown(); }, 10000));
        EXPECT_TRUE(button()->isEnabled());
        EXPECT_TRUE(button()->isHidden()) << "the status rule hides the screen's subviews";
        EXPECT_TRUE(account()->lblLogInOutState()->isHidden());
        EXPECT_EQ(statusMessage(), c.message ? text(c.message) : QString());
        EXPECT_TRUE(QVRLoginManager::sharedInstance()->isUserLoggedIn()) << "the session stays";

        // Appearing again hides the status view and brings back the button and the label. The user
        // is still logged in, so the texts are those from before the attempt.
        showTabAgain();
        EXPECT_FALSE(statusShown());
        EXPECT_FALSE(button()->isHidden());
        EXPECT_FALSE(account()->lblLogInOutState()->isHidden());
        expectLoggedInTexts(QStringLiteral("anna@example.com"));
        // Runs the deletions still pending from this round, so that its screens do not live on
        // into the next showTab.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AccountSettings, LogInThroughTheFormWhoseSuccessShowsTheLoggedInTexts) {
    showTab();
    tapButton();
    EXPECT_FALSE(button()->isEnabled()) << "while the gate loads the configuration";
    ASSERT_TRUE(waitFor([&] { return account()->presentedViewController() != nullptr; }));
    auto* form = qobject_cast<QVRLoginView*>(account()->presentedViewController());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->modalPresentationStyle(), ModalPresentationStyle::FormSheet);
    EXPECT_TRUE(button()->isEnabled()) << "enabled at once, not after the login";
    ASSERT_TRUE(form->successBlock());

    // Closed without logging in: nothing changes.
    form->btnCloseTapped();
    // The form leaves with a timed transition, so the clock has to move before the screen counts
    // as having nothing presented.
    clock.advance(0.5);
    EXPECT_EQ(account()->presentedViewController(), nullptr);
    expectLoggedOutTexts();
    EXPECT_TRUE(button()->isEnabled());

    // The first tap already loaded the configuration, so this time the form is there as soon as
    // the click returns and no waitFor is needed.
    tapButton();
    form = qobject_cast<QVRLoginView*>(account()->presentedViewController());
    ASSERT_NE(form, nullptr);
    // What the login manager leaves behind after a login, then the form's hand-over.
    QVRLoginManager::sharedInstance()->setUserLoggedIn(true);
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("anna@example.com"),
                                                   QVRLoginManager::userAccountNameKey);
    // The block is called after the flag and the name are set, because the texts it puts up are
    // made from both.
    form->successBlock()();
    expectLoggedInTexts(QStringLiteral("anna@example.com"));
    EXPECT_FALSE(statusShown());
}

TEST_F(AccountSettings, AFailedGateOnLogInShowsItsErrorAndKeepsTheButtonOffUntilTheNextAppearance) {
    // Registered before showTab, since the tab requests the configuration as soon as it shows.
    // Otherwise the gate could find a configuration that loaded well.
    server.on(QStringLiteral("/urls.json"), FixtureServer::Response::text("busy", 503));
    showTab();
    tapButton();
    ASSERT_TRUE(waitFor([&] { return statusShown(); }, 10000));
    EXPECT_FALSE(button()->isEnabled());
    EXPECT_EQ(account()->presentedViewController(), nullptr);
    showTabAgain();
    EXPECT_TRUE(button()->isEnabled());
    EXPECT_FALSE(statusShown());
}

TEST_F(AccountSettings, ScreenshotsLoggedInAndOutInBothOrientations) {
    showTab();
    // Logged out comes first: logIn changes state that lasts for the rest of the test, and nothing
    // in the loop undoes it.
    for (const bool loggedIn : {false, true}) {
        if (loggedIn) {
            logIn(QStringLiteral("anna.monthly@example.com"));
            showTabAgain();
        }
        for (const QSize size : {QSize(1024, 768), QSize(768, 1024)}) {
            window.resize(size);
            clock.advance(0.1);
            QCoreApplication::processEvents();
            // Both parts are filled in by one arg call. The size 1024 x 768 in the first pass
            // gives settings/settings-logged-out-landscape, and the two loops together give four
            // different names.
            const QString name =
                QStringLiteral("settings/settings-%1-%2")
                    .arg(loggedIn ? QStringLiteral("logged-in") : QStringLiteral("logged-out"),
                         size.width() > size.height() ? QStringLiteral("landscape")
                                                      : QStringLiteral("portrait"));
            EXPECT_FALSE(Screenshot::save(window, name).isEmpty());
        }
    }
}
