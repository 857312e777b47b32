/*
 * Runs the application's login manager and bare HTTP requests against a demo service started by
 * the fixture, and checks logins, subscriptions, token checks and session expiry. The fixture
 * starts the service, points the build settings at it and loads the configuration before a test
 * logs in. logIn() goes through the login manager, while send() builds a request by hand so a test
 * can choose the token and session. Settings, cookies and the login manager are shared by the
 * whole process and are reset around each test. Answers arrive through the event loop, so requests
 * are waited for.
 */
#include "tools/demo-service/DemoService.h"

#include "core/account/QVRLoginManager.h"
#include "core/config/QVRSettingsManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/JSONSerialization.h"
#include "tools/demo-service/DemoUsers.h"

#include "tests/support/BlockOutcome.h"
#include "tests/support/Keyring.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The demo accounts of the README.
struct DemoAccount {
    const char* email;
    const char* password;
};
const DemoAccount monthly{"anna.monthly@example.com", "demo-monthly-1"};
const DemoAccount weekly{"ben.weekly@example.com", "demo-weekly-2"};
const DemoAccount yearly{"cleo.yearly@example.com", "demo-yearly-3"};
const DemoAccount unsubscribed{"dan.nosubscription@example.com", "demo-none-4"};
const DemoAccount suspended{"eve.suspended@example.com", "demo-suspended-5"};
const DemoAccount unverified{"fay.unverified@example.com", "demo-unverified-6"};
const DemoAccount locked{"gus.locked@example.com", "demo-locked-7"};
const DemoAccount everyAccount[] = {monthly,   weekly,     yearly, unsubscribed,
                                    suspended, unverified, locked};

const QString usersFile = QStringLiteral(QVR_SOURCE_DIR "/config/demo-users.json");

// The application as it starts: the configuration from the demo service, no account yet. The demo
// accounts' keychain items stay: test processes run side by side in one keyring, and what they
// write for an account is the same.
class DemoAccountService : public ::testing::Test {
protected:
    void SetUp() override {
        const QString reason = Keyring::unavailableReason();
        // Without a keyring the test fails here with the reason, and its body does not run.
        ASSERT_TRUE(reason.isEmpty()) << reason.toStdString();
        // An hour, so tests without a clock of their own do not meet an expired session.
        start(3600);
    }

    void TearDown() override {
        QVRLoginManager::resetForTesting();
        HTTPCookieStorage::sharedStorage().deleteAllCookies();
        QVRSettingsManager::resetForTesting();
        // The settings are process-wide, so the address of this test's service must not stay
        // behind for the next test.
        BuildSettings::setCurrent(TestSettings::defaults());
    }

    // Also called again by tests that need a shorter lifetime and a manual clock; the new service
    // then replaces the one SetUp() made.
    void start(double sessionLifetime) {
        DemoService::Options options;
        options.sessionLifetime = sessionLifetime;
        options.usersFile = usersFile;
        service = std::make_unique<DemoService>(TestSettings::defaults(), options);
        ASSERT_TRUE(service->listen());
        // The service must be listening before its address is used, and the address must be
        // installed before the settings manager loads its configuration from there.
        TestSettings::useServiceHost(service->baseURL());
        QVRSettingsManager::resetForTesting();
        bool loaded = false;
        // No failure block is given, so a failed load shows as waitFor() running out after its 5
        // seconds.
        QVRSettingsManager::sharedInstance()->loadSettingsOnSuccess([&] { loaded = true; },
                                                                    nullptr);
        ASSERT_TRUE(waitFor([&] { return loaded; }));
        QVRLoginManager::resetForTesting();
        HTTPCookieStorage::sharedStorage().deleteAllCookies();
    }

    static QVRLoginManager& manager() { return *QVRLoginManager::sharedInstance(); }

    static BlockOutcome logIn(const DemoAccount& account) {
        return runWithBlocks([&](auto success, auto failure) {
            manager().requestAuthenticationWithUserName(account.email, account.password, success,
                                                        failure);
        });
    }

    // One request as any client would send it; the decoded "ErrorCode" or the HTTP status.
    struct Reply {
        int status = 0;
        // -1 means the answer carried no ErrorCode, which keeps it apart from 0, the code of
        // success.
        qint64 errorCode = -1;
        QVariantList results;
    };
    Reply send(const QString& method, const QString& path, const QByteArray& token,
               const QByteArray& session = {}, const QVariantMap& form = {}) const {
        HTTPClient client(QUrl(service->baseURL() + QStringLiteral("/")));
        client.setDefaultHeader("AUTHTOKEN", QString::fromLatin1(token));
        if (!session.isEmpty())
            client.setDefaultHeader("qvrid", QString::fromLatin1(session));
        Reply reply;
        bool done = false;
        HTTPClient::enqueueRequest(
            client.requestWithMethod(method, path, form),
            [&](const HTTPResponse& response, const QByteArray& body) {
                reply.status = response.statusCode;
                const QVariantMap json =
                    JSONSerialization::JSONObjectWithData(body, nullptr).toMap();
                reply.errorCode = json.value(QStringLiteral("ErrorCode"), -1).toLongLong();
                reply.results = json.value(QStringLiteral("Results")).toList();
                done = true;
            },
            [&](const Error& error) {
                // On this path only the status is filled in; errorCode stays -1, and status is 0
                // if the error carries none.
                reply.status = error.userInfo().value(HTTPResponseStatusCodeKey).toInt();
                done = true;
            });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return reply;
    }

    static QByteArray testToken() { return TestSettings::defaults().accountTokenTest.toUtf8(); }

    std::unique_ptr<DemoService> service;
};

// Every file the tests' user directories hold (configuration, data, cache).
QStringList filesContaining(const QByteArray& needle) {
    QStringList found;
    QDirIterator it(qEnvironmentVariable("QVR_TEST_HOME"), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found << file.fileName();
    }
    return found;
}

} // namespace

TEST_F(DemoAccountService, LoginKeepsThePasswordInTheKeyringAndNowhereElseOnDisk) {
    const BlockOutcome login = logIn(monthly);
    ASSERT_EQ(login.successes, 1) << login.error.domain().toStdString() << login.error.code();
    EXPECT_TRUE(manager().isUserLoggedIn());
    EXPECT_EQ(manager().userSubscriptionType(), QVRSubscriptionTypeMonthly);

    // The desktop's keyring tool finds it under the application's service.
    const std::optional<QByteArray> inKeyring = Keyring::lookupWithSecretTool(
        Keychain::defaultKeychain().service(), QString::fromLatin1(monthly.email));
    ASSERT_TRUE(inKeyring.has_value());
    // Compared inside EXPECT_TRUE so that a failure does not print the passwords, as EXPECT_EQ
    // would.
    EXPECT_TRUE(*inKeyring == monthly.password) << "the keyring holds another password";

    // The defaults and the cookies are written, and the password is in none of them.
    ASSERT_TRUE(UserDefaults::standardUserDefaults().synchronize());
    // The searches below mean nothing unless this names the test directories.
    ASSERT_FALSE(qEnvironmentVariable("QVR_TEST_HOME").isEmpty());
    // The email address is written there, which shows that the search reaches the files; only then
    // does finding no password say something.
    EXPECT_FALSE(filesContaining(monthly.email).isEmpty());
    EXPECT_TRUE(filesContaining(monthly.password).isEmpty()) << "password found on disk";
    // Nor is the session value: it ends with the run.
    const QList<QNetworkCookie> cookies = HTTPCookieStorage::sharedStorage().cookies();
    ASSERT_EQ(cookies.size(), 1);
    EXPECT_TRUE(filesContaining(cookies.first().value()).isEmpty());
}

TEST_F(DemoAccountService, TheUsersFileHoldsNoPassword) {
    QFile file(usersFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    const DemoUsers users = DemoUsers::fromFile(usersFile);
    // An account added to the file but not to the table above, or the reverse, fails here.
    EXPECT_EQ(users.count(), qsizetype(std::size(everyAccount)));
    for (const DemoAccount& account : everyAccount) {
        EXPECT_FALSE(content.contains(account.password)) << account.email;
        EXPECT_NE(users.verify(account.email, account.password), nullptr) << account.email;
        EXPECT_EQ(users.verify(account.email, QStringLiteral("wrong")), nullptr);
    }
}

TEST_F(DemoAccountService, LoginOutcomes) {
    struct Case {
        const char* email;
        const char* password;
        qint64 errorCode; // 0: logged in
    };
    // Failures come first and the one successful login last, since each failing row also expects
    // an empty cookie jar. A suspended account with a wrong password gives 703, not 710: the
    // password counts before the account's state. An unknown address gives the same 703 as a wrong
    // password, and the last row shows that the name part of the address is matched without regard
    // to case.
    const Case cases[] = {
        {suspended.email, suspended.password, 710},
        {unverified.email, unverified.password, 708},
        {locked.email, locked.password, 709},
        {monthly.email, "not the password", 703},
        {suspended.email, "not the password", 703},
        {"nobody@example.com", "demo-monthly-1", 703},
        {"not an address", "x", 702},
        {"ANNA.MONTHLY@example.com", monthly.password, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        const BlockOutcome outcome = logIn({c.email, c.password});
        if (c.errorCode == 0) {
            EXPECT_EQ(outcome.successes, 1);
        } else {
            EXPECT_EQ(outcome.error.domain(), QVRLoginErrorDomain);
            EXPECT_EQ(outcome.error.code(), c.errorCode);
            EXPECT_TRUE(HTTPCookieStorage::sharedStorage().cookies().isEmpty());
        }
    }
}

TEST_F(DemoAccountService, SubscriptionCheckByAccount) {
    struct Case {
        DemoAccount account;
        qint64 errorCode; // 0: subscribed
    };
    const Case cases[] = {{monthly, 0}, {weekly, 0}, {yearly, 0}, {unsubscribed, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account.email);
        // The previous account's session must not carry over into the next login.
        HTTPCookieStorage::sharedStorage().deleteAllCookies();
        ASSERT_EQ(logIn(c.account).successes, 1);
        const BlockOutcome check = runWithBlocks([](auto success, auto failure) {
            manager().requestSubscriptionTypeOnSuccess(success, failure);
        });
        if (c.errorCode == 0) {
            EXPECT_EQ(check.successes, 1);
        } else {
            // Renewed with the stored account, then told there is none.
            EXPECT_EQ(check.error.domain(), QVRLoginErrorDomain);
            EXPECT_EQ(check.error.code(), c.errorCode);
            EXPECT_TRUE(manager().isUserLoggedIn());
        }
    }
}

TEST_F(DemoAccountService, EveryRequestNeedsTheAccountTokenOfTheMode) {
    const QByteArray production = TestSettings::defaults().accountTokenProduction.toUtf8();
    const QVariantMap form{{QStringLiteral("email"), monthly.email},
                           {QStringLiteral("password"), monthly.password}};
    // The production token is a configured one but belongs to the other mode, so it is refused
    // like an empty or wrong one.
    for (const QByteArray& token : {QByteArray(), QByteArray("wrong"), production}) {
        EXPECT_EQ(send("POST", "api/auth/login", token, {}, form).errorCode, 600);
        EXPECT_EQ(send("GET", "api/auth/verify/session", token).errorCode, 600);
        EXPECT_EQ(send("GET", "api/auth/verify/subscription", token).errorCode, 600);
        EXPECT_EQ(send("GET", "api/auth/logout", token).status, 401);
    }
    // The same form with the right token succeeds, so the refusals above came from the token and
    // not from the credentials.
    const Reply login = send("POST", "api/auth/login", testToken(), {}, form);
    EXPECT_EQ(login.errorCode, 0);
    EXPECT_EQ(login.results, QVariantList({QStringLiteral("monthly")}));
}

TEST_F(DemoAccountService, SessionsLastTheirLifetimeFromTheLastRequestAndEndAtLogout) {
    // Created before start() so the service and login manager set up there run on it from the
    // beginning. waitFor() measures real time, so requests still complete while this clock stands
    // still.
    ManualTimeSource clock;
    start(60);
    const QVariantMap form{{QStringLiteral("email"), weekly.email},
                           {QStringLiteral("password"), weekly.password}};
    ASSERT_EQ(send("POST", "api/auth/login", testToken(), {}, form).errorCode, 0);
    const QList<QNetworkCookie> cookies = HTTPCookieStorage::sharedStorage().cookies();
    ASSERT_EQ(cookies.size(), 1);
    EXPECT_TRUE(cookies.first().isSessionCookie());
    EXPECT_TRUE(cookies.first().isHttpOnly());
    const QByteArray session = cookies.first().value();
    // With the jar empty, the session checks below carry the session only through the qvrid
    // header.
    HTTPCookieStorage::sharedStorage().deleteAllCookies();

    // With a lifetime of 60, the login at 0 allows use until 60; the request at 50 extends that to
    // 110, and the one at 100 to 160. The requests at 161 are therefore refused with 706, while
    // the one at 100 would already fail if requests did not renew the session.
    clock.advance(50);
    EXPECT_EQ(send("GET", "api/auth/verify/session", testToken(), session).errorCode, 0);
    clock.advance(50);
    const Reply subscription = send("GET", "api/auth/verify/subscription", testToken(), session);
    EXPECT_EQ(subscription.errorCode, 0);
    EXPECT_EQ(subscription.results, QVariantList({QStringLiteral("weekly")}));
    clock.advance(61);
    EXPECT_EQ(send("GET", "api/auth/verify/session", testToken(), session).errorCode, 706);
    EXPECT_EQ(send("GET", "api/auth/verify/subscription", testToken(), session).errorCode, 706);

    ASSERT_EQ(send("POST", "api/auth/login", testToken(), {}, form).errorCode, 0);
    const QByteArray next = HTTPCookieStorage::sharedStorage().cookies().first().value();
    EXPECT_NE(next, session);
    // Logout ends the session at once, well within its lifetime, so the 706 that follows has
    // nothing to do with the clock.
    EXPECT_EQ(send("GET", "api/auth/logout", testToken(), next).errorCode, 0);
    EXPECT_EQ(send("GET", "api/auth/verify/session", testToken(), next).errorCode, 706);
}

TEST_F(DemoAccountService, HeartbeatFailsOnceTheSessionHasExpired) {
    ManualTimeSource clock;
    start(60); // shorter than the configured heartbeat of 900 seconds
    ASSERT_EQ(logIn(yearly).successes, 1);
    ASSERT_TRUE(manager().isUserLoggedIn());
    // The heartbeat fires inside this call with the clock at 900, long after the session's end at
    // 60. Its request is answered only through the event loop, so the emptied cookie jar is
    // awaited as the sign that the refusal was handled.
    clock.advance(900);
    ASSERT_TRUE(waitFor([] { return HTTPCookieStorage::sharedStorage().cookies().isEmpty(); }));
    EXPECT_FALSE(manager().isUserLoggedIn());
    // The timer is gone too, so no further heartbeats are sent for the ended login.
    EXPECT_FALSE(manager().heartBeatTimer());
}
