#pragma once

// The account side of a tap on play, for the screens that open the player: an account service
// on the screen test's own fixture server, a user logged in before the tap or through the login
// form after it, the alert that a failed check leaves, and the player screen on test doubles of
// the media players.

#include "core/account/QVRLoginManager.h"
#include "core/errors/QVRErrorHandler.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "playback/QVRPlayerManager.h"
#include "playback/QVRPlayerViewController.h"
#include "screens/login/QVRLoginView.h"

#include "tests/support/Alerts.h"
#include "tests/support/FakeMediaPlayerFactory.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Keyring.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QJsonObject>

#include <gtest/gtest.h>

// How the account service answers the subscription check.
enum class Check {
    Passes,
    Fails,   // the service is unwell: 503
    Refused, // no subscription: an empty answer, then the silent login again
};

struct PlayCase {
    const char* name;
    bool loggedIn;
    Check check;
};

inline constexpr PlayCase playCases[] = {
    {"logged in, the check passes", true, Check::Passes},
    {"logged in, the check fails", true, Check::Fails},
    {"logged in, no subscription", true, Check::Refused},
    {"logged out, the check after the login passes", false, Check::Passes},
    {"logged out, the check after the login fails", false, Check::Fails},
    {"logged out, no subscription after the login", false, Check::Refused},
};

class PlayFlow {
public:
    using Response = FixtureServer::Response;
    static inline const QString loginPath = QStringLiteral("/api/auth/login");
    static inline const QString checkPath = QStringLiteral("/api/auth/verify/subscription");
    // The check answers late enough to see the screen while it runs.
    static constexpr int checkDelayMs = 300;

    // The test's clock follows the real time while the flow waits, so that transitions end
    // and no request outlives its time limits.
    PlayFlow(QWidget& window, ManualTimeSource& clock)
        : m_clock(clock) {
        AlertView::setHostWindow(&window);
        reset();
    }

    // For a screen test on its own fixture server: the account service there, and
    // "VideoPlayer" to the player screen in the test's storyboard.
    PlayFlow(FixtureServer& server, QWidget& window, Storyboard& storyboard,
             ManualTimeSource& clock)
        : PlayFlow(window, clock) {
        m_server = &server;
        storyboard.registerScene(QStringLiteral("QVRPlayerViewController"),
                                 [](Storyboard&) { return new QVRPlayerViewController; });
        storyboard.registerSegue(QStringLiteral("VideoPlayer"),
                                 QStringLiteral("QVRPlayerViewController"),
                                 StoryboardSegue::Kind::Modal);
        server.on(loginPath, Response::json(R"({"ErrorCode":0,"Results":["monthly"]})")
                                 .withHeader("Set-Cookie", "qvrid=session-1; Path=/"));
    }

    ~PlayFlow() {
        Alerts::dismissAll();
        QVRPlayerManager* manager = QVRPlayerManager::sharedManager();
        manager->resetPlayer();
        manager->setDelegate(nullptr);
        manager->setResource(nullptr);
        reset();
        AlertView::setHostWindow(nullptr);
    }

    // The configuration's entry that makes the fixture server the account service.
    static QJsonObject configuration(const QString& baseURL) {
        return {{"authenticationURL", baseURL + u'/'}};
    }

    // Logged out, nothing checked yet, the check answering as the case says; a logged-in case
    // logs in now.
    void begin(const PlayCase& c) {
        ASSERT_NE(m_server, nullptr);
        reset();
        m_server->clearRequests();
        m_user = Keyring::uniqueAccount(QStringLiteral("play"));
        Response check =
            c.check == Check::Passes    ? Response::json(R"({"ErrorCode":0,"Results":["monthly"]})")
            : c.check == Check::Refused ? Response::json(R"({"ErrorCode":0,"Results":[]})")
                                        : Response::text("unwell", 503);
        check.delayMs = checkDelayMs;
        m_server->on(checkPath, check);
        if (!c.loggedIn)
            return;
        bool done = false;
        QVRLoginManager::sharedInstance()->requestAuthenticationWithUserName(
            m_user, QStringLiteral("secret-1"), [&] { done = true; },
            [&](const Error& error) {
                ADD_FAILURE() << error.localizedDescription().toStdString();
                done = true;
            });
        ASSERT_TRUE(waitFor([&] { return done; }, 20000));
        ASSERT_TRUE(QVRLoginManager::sharedInstance()->isUserLoggedIn());
        m_server->clearRequests();
    }

    // The login form the tap presented, filled in and sent, and its success alert answered.
    void logInThroughForm(ViewController* screen) {
        EXPECT_EQ(checks(), 0) << "no check before the login";
        logInThroughForm(screen, m_user, QStringLiteral("secret-1"));
    }
    void logInThroughForm(ViewController* screen, const QString& user, const QString& password) {
        auto* form = qobject_cast<QVRLoginView*>(screen->presentedViewController());
        ASSERT_NE(form, nullptr) << "the login form comes first";
        form->usernameText()->setText(user);
        form->passwordText()->setText(password);
        form->loginButton()->click();
        ASSERT_TRUE(waitFor([&] { return Alerts::button() != nullptr; }, 20000));
        EXPECT_EQ(Alerts::message(), LocalizedString(QStringLiteral("login_successful")));
        Alerts::dismissAll();
    }

    // Until the check has been asked for; its answer is still on its way.
    bool waitForCheck() {
        return waitFor([&] {
            m_clock.followRealTime();
            return checks() >= 1;
        });
    }

    // Until the check has answered and the screen has acted on it.
    bool waitForOutcome(ViewController* screen, Check check) {
        return waitFor(
            [&] {
                m_clock.followRealTime();
                if (check == Check::Passes)
                    return player(screen) != nullptr;
                return Alerts::button() != nullptr && !screen->presentedViewController();
            },
            20000);
    }

    // The outcome the case asks for: the player playing the item's stream, or the subscription
    // alert.
    void expectOutcome(ViewController* screen, const PlayCase& c, const QString& streamURL) {
        ASSERT_TRUE(waitForOutcome(screen, c.check))
            << "presented: "
            << (screen->presentedViewController()
                    ? screen->presentedViewController()->metaObject()->className()
                    : "nothing")
            << ", checks " << checks() << ", alert " << Alerts::title().toStdString() << "/"
            << Alerts::message().toStdString();
        EXPECT_EQ(checks(), 1);
        if (c.check == Check::Passes) {
            EXPECT_EQ(QVRPlayerManager::sharedManager()->resourceURL(), streamURL);
            ASSERT_NE(m_players.last(), nullptr) << "the player screen plays at once";
            EXPECT_EQ(m_players.last()->contentURL(), QUrl(streamURL));
            EXPECT_EQ(Alerts::button(), nullptr);
            return;
        }
        EXPECT_EQ(player(screen), nullptr);
        EXPECT_EQ(Alerts::title(), LocalizedString(QStringLiteral("subscription_error")));
        EXPECT_EQ(Alerts::message(), LocalizedString(QString::fromLatin1(
                                         c.check == Check::Refused ? "no_valid_subscription"
                                                                   : "not_connected_to_internet")));
        EXPECT_EQ(Alerts::button()->text(), LocalizedString(QStringLiteral("OK")));
        if (c.check == Check::Refused) {
            EXPECT_EQ(m_server->requestsTo(loginPath).size(), c.loggedIn ? 1 : 2)
                << "the account is logged in again before the answer";
        }
    }

    // The alert answered and the player closed, for the next case.
    void finish(ViewController* screen) {
        Alerts::dismissAll();
        if (!player(screen))
            return;
        screen->dismissViewController(false);
        EXPECT_TRUE(waitFor([&] {
            m_clock.followRealTime();
            return !screen->presentedViewController();
        }));
    }

    static QVRPlayerViewController* player(ViewController* screen) {
        return qobject_cast<QVRPlayerViewController*>(screen->presentedViewController());
    }

    // Checks the fixture server was asked for.
    int checks() const { return m_server ? int(m_server->requestsTo(checkPath).size()) : 0; }

private:
    void reset() {
        QVRLoginManager::resetForTesting();
        QVRErrorHandler::resetForTesting();
        HTTPCookieStorage::sharedStorage().deleteAllCookies();
        UserDefaults::standardUserDefaults().removeObjectForKey(
            QVRLoginManager::userAccountNameKey);
    }

    FixtureServer* m_server = nullptr;
    ManualTimeSource& m_clock;
    FakeMediaPlayerFactory m_players;
    QString m_user;
};
