/*
 * Runs the whole tab shell in one window against a demo service and checks the way from start
 * through login to logout. SetUp starts the service, clears the shared managers and builds the
 * shell; the cases then wait for the splash to go, move between tabs and send keys to whichever
 * widget has the focus. The service answers in real time while the shell runs on a manual clock,
 * so a wait for the splash has to push that clock along. Managers, cookies, build settings and the
 * stored acceptance of the terms outlive a case, which is why TearDown puts them back.
 */
#include "app/QVRStoryboard.h"
#include "core/account/QVRLoginManager.h"
#include "core/config/QVRSettingsManager.h"
#include "core/errors/QVRErrorHandler.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "screens/login/QVRLoginView.h"
#include "screens/settings/QVRSettingsMenuViewController.h"
#include "screens/splash/QVRSplashScreenViewController.h"
#include "screens/terms/QVRTermsConditionsViewController.h"
#include "tools/demo-service/DemoService.h"

#include "platform/foundation/UserDefaults.h"
#include "tests/app/ShellState.h"
#include "tests/support/DemoShellService.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The application's shell against the demo service, driven by the keyboard as a person would.
class DemoShell : public ::testing::Test {
protected:
    // The service has to run and the managers have to be fresh before start() builds the shell,
    // since the splash fetches the configuration. The window must be active before a case begins,
    // because the key helpers rely on its focus widget.
    void SetUp() override {
        // The terms were accepted on an earlier start, unless a case starts afresh: the splash
        // comes first.
        service = startDemoShellService();
        // A fatal failure here makes GoogleTest skip the case's body, but TearDown still runs.
        ASSERT_NE(service, nullptr);
        ShellState::reset();

        start();
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        AlertView::setHostWindow(&window);
    }

    // Puts a new shell into the same window and points tabs at it. After a second call,
    // controllers and widgets fetched from the earlier shell must be looked up again.
    void start() {
        window.setRootViewController(storyboard.instantiateInitialViewController());
        tabs = qobject_cast<TabBarController*>(window.rootViewController());
    }

    // The deferred deletes are sent by hand at the end, because objects released with
    // deleteLater() otherwise wait for an event loop that may not run before the next case.
    void TearDown() override {
        AlertView::setHostWindow(nullptr);
        UserDefaults::standardUserDefaults().removeObjectForKey(
            QVRTermsConditionsViewController::acceptedTermsKey);
        ShellState::reset();
        BuildSettings::setCurrent(TestSettings::defaults());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The screen on top of the first tab's stack. It needs start() to have set tabs, and it
    // follows the stack, so a pushed screen would be returned instead.
    ViewController* home() const {
        return qobject_cast<NavigationController*>(tabs->viewControllers().at(0))
            ->topViewController();
    }
    // The fourth tab is a split view, so the account screen is reached through the navigation
    // controller on its detail side.
    ViewController* account() const {
        auto* split = qobject_cast<SplitViewController*>(tabs->viewControllers().at(3));
        return qobject_cast<NavigationController*>(split->detailViewController())
            ->topViewController();
    }

    // Hidden labels are passed over, so an empty result means that no such alert text is on view.
    // The cases use this both to wait for an alert and to check that it has closed.
    QString alertText(const char* name) const {
        for (QLabel* label : window.findChildren<QLabel*>(QString::fromLatin1(name))) {
            if (label->isVisible())
                return label->text();
        }
        return {};
    }

    // Keys go to the widget that has the focus at that moment, not to a named field, so each case
    // must have moved the focus first.
    void type(const QString& text) { QTest::keyClicks(window.focusWidget(), text); }
    void press(Qt::Key key) { QTest::keyClick(window.focusWidget(), key); }
    void shoot(const QString& name) {
        EXPECT_FALSE(Screenshot::save(window, QStringLiteral("demo/") + name).isEmpty());
    }

    // Members are destroyed in reverse order: the window with its screens goes before the
    // storyboard and the service, and the clock goes last. The tabs pointer owns nothing.
    ManualTimeSource clock;
    std::unique_ptr<DemoService> service;
    QVRStoryboard storyboard;
    Window window;
    TabBarController* tabs = nullptr;
};

} // namespace

TEST_F(DemoShell, TheSplashHandsOverAndADemoUserLogsInAfterAWrongPassword) {
    ASSERT_NE(home()->presentedViewController(), nullptr) << "the splash covers the home screen";
    // Loading the configuration needs no help from the manual clock; the splash's departure below
    // does.
    ASSERT_TRUE(waitFor([] { return QVRSettingsManager::sharedInstance()->isConfigLoaded(); }));
    // The splash stays until the home screen's first batch has ended.
    EXPECT_TRUE(waitFor(
        [&] {
            clock.followRealTime(); // the demo service answers in real time
            return home()->presentedViewController() == nullptr;
        },
        20000));
    EXPECT_TRUE(home()->isOnScreen());
    // Compares just the leading part, as long as the service's base address, so the path after it
    // may vary.
    EXPECT_EQ(
        QVRSettingsManager::sharedInstance()->authenticationURL().left(service->baseURL().size()),
        service->baseURL());

    tabs->setSelectedIndex(3);
    auto* logIn = account()->view()->findChild<QAbstractButton*>(QStringLiteral("logInOutButton"));
    ASSERT_NE(logIn, nullptr);
    logIn->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    auto* form = qobject_cast<QVRLoginView*>(account()->presentedViewController());
    ASSERT_NE(form, nullptr);
    // The typing below relies on this focus; without it the address would land in another widget.
    EXPECT_EQ(window.focusWidget(), form->usernameText());

    type(QStringLiteral("anna.monthly@example.com"));
    // Tab carries the focus from the user name to the password field, and Return there submits the
    // form.
    press(Qt::Key_Tab);
    type(QStringLiteral("not-her-password"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !alertText("alertMessage").isEmpty(); }, 20000));
    EXPECT_EQ(alertText("alertTitle"), LocalizedString(QStringLiteral("authentication_failed")));
    EXPECT_EQ(alertText("alertMessage"),
              LocalizedString(QStringLiteral("email_and_password_could_not_be_verified")))
        << "the service's 703";
    shoot(QStringLiteral("wrong-password"));
    // This Return goes to the alert and closes it, while the form beneath stays.
    press(Qt::Key_Return);
    EXPECT_TRUE(alertText("alertMessage").isEmpty());
    ASSERT_EQ(account()->presentedViewController(), form) << "the form stays for another try";

    // The focus is put back by hand, and the field must be empty, or the new password would be
    // added to the rejected one.
    form->passwordText()->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(form->passwordText()->text().isEmpty()) << "typed anew";
    type(QStringLiteral("demo-monthly-1"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !alertText("alertMessage").isEmpty(); }, 20000));
    EXPECT_EQ(alertText("alertMessage"), LocalizedString(QStringLiteral("login_successful")));
    shoot(QStringLiteral("logged-in"));
    // After a success, the same key closes the alert and leaves no form on the account screen.
    press(Qt::Key_Return);
    EXPECT_EQ(account()->presentedViewController(), nullptr);
    EXPECT_TRUE(QVRLoginManager::sharedInstance()->isUserLoggedIn());
    EXPECT_EQ(QVRLoginManager::sharedInstance()->userSubscriptionType(),
              QVRSubscriptionTypeMonthly);
}

TEST_F(DemoShell, AFirstStartShowsTheTermsThenTheSplashAndTheSettingsLogAUserInAndOut) {
    // SetUp has already built a shell as for a later start. Acceptance, configuration and login
    // are cleared before start() runs again, since the new shell decides from them what to show
    // first.
    UserDefaults::standardUserDefaults().removeObjectForKey(
        QVRTermsConditionsViewController::acceptedTermsKey);
    QVRSettingsManager::resetForTesting();
    QVRLoginManager::resetForTesting();
    start();
    // The first start's shell goes, with the splash it presented.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* terms =
        qobject_cast<QVRTermsConditionsViewController*>(home()->presentedViewController());
    ASSERT_NE(terms, nullptr) << "the terms come first";
    // The accept button stays hidden until the page has come, so its appearance marks the end of
    // the load.
    ASSERT_TRUE(waitFor([&] { return !terms->acceptButton()->isHidden(); }, 20000))
        << "the demo page behind the terms credential";
    EXPECT_TRUE(terms->webView()->textBrowser()->toPlainText().contains(QStringLiteral("Terms")));
    shoot(QStringLiteral("first-start-terms"));
    terms->acceptButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] {
        return qobject_cast<QVRSplashScreenViewController*>(home()->presentedViewController());
    })) << "accepting leads to the splash";
    // The splash fetches the configuration once more, then fades out.
    ASSERT_TRUE(waitFor(
        [&] {
            clock.followRealTime();
            return home()->presentedViewController() == nullptr;
        },
        20000));
    EXPECT_TRUE(home()->isOnScreen());
    // The acceptance must be stored, or the next start would ask again.
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey(
        QVRTermsConditionsViewController::acceptedTermsKey));

    tabs->setSelectedIndex(3);
    auto* split = qobject_cast<SplitViewController*>(tabs->selectedViewController());
    auto* menu = qobject_cast<QVRSettingsMenuViewController*>(split->masterViewController());
    ASSERT_NE(menu, nullptr);
    // The version macro is a string literal that the compiler joins to the "v".
    EXPECT_EQ(menu->versionNumber()->text(), QStringLiteral("v" QVR_VERSION));
    EXPECT_EQ(menu->menuTableView()->numberOfRows(), 2);
    EXPECT_EQ(menu->contactLink(), service->baseURL() + QStringLiteral("/contacts"));

    // Both widgets are looked up once and read again after login and logout, so the screen has to
    // update them in place.
    auto* button = account()->view()->findChild<QAbstractButton*>(QStringLiteral("logInOutButton"));
    auto* state = account()->view()->findChild<Label*>(QStringLiteral("lblLogInOutState"));
    ASSERT_TRUE(button && state);
    button->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_NE(qobject_cast<QVRLoginView*>(account()->presentedViewController()), nullptr);
    type(QStringLiteral("anna.monthly@example.com"));
    press(Qt::Key_Tab);
    type(QStringLiteral("demo-monthly-1"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !alertText("alertMessage").isEmpty(); }, 20000));
    press(Qt::Key_Return);
    EXPECT_EQ(button->accessibleName(), LocalizedString(QStringLiteral("logout_title")));
    EXPECT_EQ(state->text(), formatString(LocalizedString(QStringLiteral("logout_message")),
                                          {QStringLiteral("anna.monthly@example.com")}));
    shoot(QStringLiteral("settings-logged-in"));

    button->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    // The button being enabled is taken as the end of the logout; the login state and the texts
    // are read after that.
    ASSERT_TRUE(waitFor([&] { return button->isEnabled(); }, 20000));
    EXPECT_FALSE(QVRLoginManager::sharedInstance()->isUserLoggedIn());
    EXPECT_EQ(button->accessibleName(), LocalizedString(QStringLiteral("login_title")));
    EXPECT_EQ(state->text(), LocalizedString(QStringLiteral("login_message")));
    shoot(QStringLiteral("settings-logged-out"));
}
