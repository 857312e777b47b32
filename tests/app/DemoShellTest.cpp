#include "app/QVRStoryboard.h"
#include "core/account/QVRLoginManager.h"
#include "core/config/QVRSettingsManager.h"
#include "core/errors/QVRErrorHandler.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "screens/login/QVRLoginView.h"
#include "tools/demo-service/DemoService.h"

#include "platform/foundation/UserDefaults.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The application's shell against the demo service, driven by the keyboard as a person would.
class DemoShell : public ::testing::Test {
protected:
    void SetUp() override {
        DemoService::Options options;
        options.usersFile = QStringLiteral(QVR_SOURCE_DIR "/config/demo-users.json");
        service = std::make_unique<DemoService>(TestSettings::defaults(), options);
        ASSERT_TRUE(service->listen());
        TestSettings::useServiceHost(service->baseURL());
        // The terms were accepted on an earlier start: the splash comes first.
        UserDefaults::standardUserDefaults().setObject(
            true, QStringLiteral("user_accepted_termsconditions"));
        QVRSettingsManager::resetForTesting();
        QVRLoginManager::resetForTesting();
        QVRErrorHandler::resetForTesting();
        HTTPCookieStorage::sharedStorage().deleteAllCookies();

        window.setRootViewController(storyboard.instantiateInitialViewController());
        tabs = qobject_cast<TabBarController*>(window.rootViewController());
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        AlertView::setHostWindow(&window);
    }

    void TearDown() override {
        AlertView::setHostWindow(nullptr);
        QVRLoginManager::resetForTesting();
        QVRErrorHandler::resetForTesting();
        QVRSettingsManager::resetForTesting();
        HTTPCookieStorage::sharedStorage().deleteAllCookies();
        BuildSettings::setCurrent(TestSettings::defaults());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ViewController* home() const {
        return qobject_cast<NavigationController*>(tabs->viewControllers().at(0))
            ->topViewController();
    }
    ViewController* account() const {
        auto* split = qobject_cast<SplitViewController*>(tabs->viewControllers().at(3));
        return qobject_cast<NavigationController*>(split->detailViewController())
            ->topViewController();
    }

    QString alertText(const char* name) const {
        for (QLabel* label : window.findChildren<QLabel*>(QString::fromLatin1(name))) {
            if (label->isVisible())
                return label->text();
        }
        return {};
    }

    void type(const QString& text) { QTest::keyClicks(window.focusWidget(), text); }
    void press(Qt::Key key) { QTest::keyClick(window.focusWidget(), key); }
    void shoot(const QString& name) {
        EXPECT_FALSE(Screenshot::save(window, QStringLiteral("demo/") + name).isEmpty());
    }

    ManualTimeSource clock;
    std::unique_ptr<DemoService> service;
    QVRStoryboard storyboard;
    Window window;
    TabBarController* tabs = nullptr;
};

} // namespace

TEST_F(DemoShell, TheSplashHandsOverAndADemoUserLogsInAfterAWrongPassword) {
    ASSERT_NE(home()->presentedViewController(), nullptr) << "the splash covers the home screen";
    ASSERT_TRUE(waitFor([] { return QVRSettingsManager::sharedInstance()->isConfigLoaded(); }));
    // The splash stays until the home screen's first batch has ended.
    EXPECT_TRUE(waitFor([&] {
        clock.advance(0.1);
        return home()->presentedViewController() == nullptr;
    }));
    EXPECT_TRUE(home()->isOnScreen());
    EXPECT_EQ(
        QVRSettingsManager::sharedInstance()->authenticationURL().left(service->baseURL().size()),
        service->baseURL());

    tabs->setSelectedIndex(3);
    auto* logIn = account()->view()->findChild<QAbstractButton*>(QStringLiteral("loginButton"));
    ASSERT_NE(logIn, nullptr);
    logIn->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    auto* form = qobject_cast<QVRLoginView*>(account()->presentedViewController());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(window.focusWidget(), form->usernameText());

    type(QStringLiteral("anna.monthly@example.com"));
    press(Qt::Key_Tab);
    type(QStringLiteral("not-her-password"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !alertText("alertMessage").isEmpty(); }, 20000));
    EXPECT_EQ(alertText("alertTitle"), LocalizedString(QStringLiteral("authentication_failed")));
    EXPECT_EQ(alertText("alertMessage"),
              LocalizedString(QStringLiteral("email_and_password_could_not_be_verified")))
        << "the service's 703";
    shoot(QStringLiteral("wrong-password"));
    press(Qt::Key_Return);
    EXPECT_TRUE(alertText("alertMessage").isEmpty());
    ASSERT_EQ(account()->presentedViewController(), form) << "the form stays for another try";

    form->passwordText()->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(form->passwordText()->text().isEmpty()) << "typed anew";
    type(QStringLiteral("demo-monthly-1"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !alertText("alertMessage").isEmpty(); }, 20000));
    EXPECT_EQ(alertText("alertMessage"), LocalizedString(QStringLiteral("login_successful")));
    shoot(QStringLiteral("logged-in"));
    press(Qt::Key_Return);
    EXPECT_EQ(account()->presentedViewController(), nullptr);
    EXPECT_TRUE(QVRLoginManager::sharedInstance()->isUserLoggedIn());
    EXPECT_EQ(QVRLoginManager::sharedInstance()->userSubscriptionType(),
              QVRSubscriptionTypeMonthly);
}
