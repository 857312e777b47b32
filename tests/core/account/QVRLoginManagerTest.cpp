/*
 * Runs the login manager against a local HTTP fixture, a real keychain and the process-wide cookie
 * store, defaults and settings, and checks both what it reports and what it leaves behind. Most
 * tests script the fixture's answers by path, start a call through a helper that collects the
 * success and failure blocks, then look at the recorded requests and at the stored name,
 * subscription type, password, cookies and heartbeat timer. Because that state outlives a single
 * test, it is reset before and after each fixture test, and often again between the cases of a
 * table. Heartbeat tests replace the clock so that intervals pass on demand. Tests for plain
 * addresses route foreign hosts into a second fixture, and the case without a keychain runs in a
 * child process.
 */
#include "core/account/QVRLoginManager.h"

#include "core/config/QVRSettingsManager.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/NetworkActivityIndicatorManager.h"

#include "tests/support/BlockOutcome.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Keyring.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"

#include <QNetworkProxy>

#include <gtest/gtest.h>

#include <limits>

namespace {

using Response = FixtureServer::Response;

// The tests configure none of these paths except in the plain-address test, so they are also what
// the manager uses by default. The leading slash lets that test join them directly to a host
// prefix.
const QString loginPath = QStringLiteral("/api/auth/login");
const QString subscriptionPath = QStringLiteral("/api/auth/verify/subscription");
const QString sessionPath = QStringLiteral("/api/auth/verify/session");
const QString logoutPath = QStringLiteral("/api/auth/logout");

// The body given is complete, valid JSON, so a case using this shows that a broken transfer is
// reported as a lost connection (-1005) and its content is not acted on, even when it names a
// subscription or an error code.
Response cutShort(const QByteArray& body) {
    Response response = Response::json(body);
    response.cutBodyAfter = 4;
    return response;
}

// Ends only by the client's own time-out, so tests that use it first lower the default time-out
// interval; TearDown puts 60 back.
Response hanging() {
    Response response;
    response.hang = true;
    return response;
}

// A request refused for an address without TLS on another host ("account.example").
void expectRefused(const BlockOutcome& outcome) {
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error.domain(), NSURLErrorDomain);
    EXPECT_EQ(outcome.error.code(), NSURLErrorAppTransportSecurityRequiresSecureConnection);
    EXPECT_TRUE(outcome.error.localizedDescription().contains(QLatin1String("https")));
    // The host is compared rather than the full address because the callers differ in scheme, port
    // and path. QUrl lowercases hosts, so an address spelt in capitals matches as well.
    EXPECT_EQ(outcome.error.userInfo().value(NSURLErrorFailingURLErrorKey).toUrl().host(),
              QStringLiteral("account.example"));
}

// Requests for plain-http hosts other than this machine's go to this fixture as their proxy
// (loopback hosts never use a proxy): what reaches it would have left the machine.
class ProxyTrap {
public:
    // The proxy setting belongs to the whole application, so the former one is kept and put back.
    // The body runs once the members exist, which is why the fixture's port can be read here.
    ProxyTrap()
        : m_saved(QNetworkProxy::applicationProxy()) {
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    }
    // Restored before the members are destroyed, so no request is sent to the port of a fixture
    // that has gone.
    ~ProxyTrap() { QNetworkProxy::setApplicationProxy(m_saved); }

    FixtureServer proxy;

private:
    QNetworkProxy m_saved;
};

// The fixture server is a member and therefore exists before SetUp, which needs its address for
// the settings. The manager, cookies and defaults are shared instances: a test that changes them
// relies on SetUp and TearDown to keep the change from the next one.
class LoginManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString reason = Keyring::unavailableReason();
        // A fatal failure in SetUp keeps the test body from running, so a machine without a usable
        // keyring gives this reason instead of a string of misleading mismatches.
        ASSERT_TRUE(reason.isEmpty()) << reason.toStdString();
        configure();
        QVRLoginManager::resetForTesting();
        cookies().deleteAllCookies();
        defaults().removeObjectForKey(QVRLoginManager::userAccountNameKey);
        defaults().removeObjectForKey(QVRLoginManager::userSubscriptionTypeKey);
        // TearDown removes no keychain items. A name of its own lets a test expect
        // errSecItemNotFound without meeting a password left by another one.
        user = Keyring::uniqueAccount(QStringLiteral("login"));
    }

    void TearDown() override {
        QVRLoginManager::resetForTesting();
        cookies().deleteAllCookies();
        HTTPClient::setDefaultTimeoutInterval(60);
        BuildSettings::setCurrent(TestSettings::defaults());
    }

    // The configuration with the fixture as the account service.
    void configure(QVariantMap document = {}) {
        // Starting from fresh settings makes the document stand alone: a uatMode or an interval
        // from an earlier call in the same test does not linger.
        QVRSettingsManager::resetForTesting();
        // Tests for the presence of the key, not for a value. A test can thus pass a null
        // authenticationURL to run without an account service, while leaving the key out means the
        // fixture.
        if (!document.contains(QStringLiteral("authenticationURL")))
            document.insert(QStringLiteral("authenticationURL"), accountURL());
        QVRSettingsManager::sharedInstance()->applyDocument(document);
    }

    QString accountURL() const { return server.baseURL() + QStringLiteral("/"); }
    static QVRLoginManager& manager() { return *QVRLoginManager::sharedInstance(); }
    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
    static HTTPCookieStorage& cookies() { return HTTPCookieStorage::sharedStorage(); }

    // The blocks are counted, not just noted, so a test can tell one call of a block from two, and
    // can see that the other block stayed silent.
    BlockOutcome logIn(const QString& name, const QString& password) {
        return runWithBlocks([&](auto success, auto failure) {
            manager().requestAuthenticationWithUserName(name, password, success, failure);
        });
    }
    BlockOutcome checkSubscription() {
        return runWithBlocks([](auto success, auto failure) {
            manager().requestSubscriptionTypeOnSuccess(success, failure);
        });
    }

    // The address supplies the host and the path "/" covers the account paths, so this cookie
    // counts as a session of the configured service.
    void setSessionCookie(const QByteArray& value) {
        QNetworkCookie cookie(QVRLoginManager::sessionCookieName, value);
        cookie.setPath(QStringLiteral("/"));
        cookies().setCookie(cookie, QUrl(accountURL()));
    }
    // Belongs to a host that is not the account service. It must not make the user count as logged
    // in, yet it is removed with the rest when a session ends.
    void setForeignCookie() {
        QNetworkCookie cookie("elsewhere", "1");
        cookie.setPath(QStringLiteral("/"));
        cookies().setCookie(cookie, QUrl(QStringLiteral("http://other.example/")));
    }

    // Looks in the keychain directly instead of through getPasswordForKey, so a mistake shared by
    // the manager's saving and reading would still show.
    Keyring::Found storedPassword(const QString& account) const {
        return Keyring::find(Keychain::defaultKeychain(), account);
    }

    // The heartbeat reports to nobody: wait until the client has handled its answer.
    void waitForRequestsToEnd(int expectedRequests) {
        // Both conditions are needed. The request count alone is reached before the answer has
        // been handled, and an activity count of 0 also holds before the request starts. The
        // expected number covers requests to all paths since the last clearRequests. A failure
        // here leaves this helper only; the calling test goes on.
        ASSERT_TRUE(waitFor([&] {
            return server.requestCount() >= expectedRequests &&
                   NetworkActivityIndicatorManager::sharedManager().activityCount() == 0;
        }));
    }

    FixtureServer server;
    QString user;
};

} // namespace

// Every case starts with another account's name and type in the defaults. A success has to replace
// both, or remove the type, and a failure has to leave both as they were and store no password.
TEST_F(LoginManagerTest, LoginOutcomesAndWhatTheyStore) {
    struct Case {
        const char* name;
        Response response;
        const char* errorDomain; // nullptr: success
        qint64 errorCode;
        const char* storedType = nullptr; // nullptr: key removed
        QVRSubscriptionType type = QVRSubscriptionTypeNone;
    };
    const QString login = QVRLoginErrorDomain;
    // The code may be a number or text, and a missing one counts as 0. The first entry of Results
    // is stored as it came: ["weekly","monthly"] stores "weekly", and "Monthly" is stored but
    // matches no type because of its capital. Missing, empty or malformed Results still make a
    // successful login. At the upper end, 9223372036854775807 is a valid code and
    // 9223372036854775808 is malformed; as doubles both would be 2^63, so the integer has to be
    // read exactly.
    const Case cases[] = {
        {"monthly", Response::json(R"({"ErrorCode":0,"Results":["monthly"]})"), nullptr, 0,
         "monthly", QVRSubscriptionTypeMonthly},
        {"code as text", Response::json(R"({"ErrorCode":"0","Results":["yearly"]})"), nullptr, 0,
         "yearly", QVRSubscriptionTypeYearly},
        {"no code", Response::json(R"({"Results":["weekly","monthly"]})"), nullptr, 0, "weekly",
         QVRSubscriptionTypeWeekly},
        {"other text", Response::json(R"({"ErrorCode":0,"Results":["Monthly"]})"), nullptr, 0,
         "Monthly", QVRSubscriptionTypeNone},
        {"empty results", Response::json(R"({"ErrorCode":0,"Results":[]})"), nullptr, 0, nullptr,
         QVRSubscriptionTypeNone},
        {"no results", Response::json(R"({"ErrorCode":0})"), nullptr, 0, nullptr,
         QVRSubscriptionTypeNone},
        {"results not a list", Response::json(R"({"ErrorCode":0,"Results":"monthly"})"), nullptr, 0,
         nullptr, QVRSubscriptionTypeNone},
        {"wrong password", Response::json(R"({"ErrorCode":703})"), "QVRLoginErrorDomain", 703},
        {"suspended as text", Response::json(R"({"ErrorCode":"710"})"), "QVRLoginErrorDomain", 710},
        {"not JSON", Response::text("<html>"), "NSCocoaErrorDomain", 3840},
        {"not an object", Response::json("[0]"), "NSCocoaErrorDomain", 3840},
        {"code not a number", Response::json(R"({"ErrorCode":"none"})"), "NSCocoaErrorDomain",
         3840},
        {"code as a fraction", Response::json(R"({"ErrorCode":703.0})"), "QVRLoginErrorDomain",
         703},
        {"code largest", Response::json(R"({"ErrorCode":9223372036854775807})"),
         "QVRLoginErrorDomain", std::numeric_limits<qint64>::max()},
        // Beyond a 64-bit code: malformed, not some code or success.
        {"code 1e30", Response::json(R"({"ErrorCode":1e30})"), "NSCocoaErrorDomain", 3840},
        {"code 2^63", Response::json(R"({"ErrorCode":9223372036854775808})"), "NSCocoaErrorDomain",
         3840},
        {"code -1e30 as text", Response::json(R"({"ErrorCode":"-1e30"})"), "NSCocoaErrorDomain",
         3840},
        {"server error", Response::json("{}", 500), "HTTPClientErrorDomain", -1011},
        {"cut mid-answer", cutShort(R"({"ErrorCode":0,"Results":["monthly"]})"), "NSURLErrorDomain",
         -1005},
        {"time-out", hanging(), "NSURLErrorDomain", -1001},
    };
    // Keeps the hanging case short. The other answers come from this machine and have to arrive
    // within the same half second.
    HTTPClient::setDefaultTimeoutInterval(0.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful case leaves the manager logged in with a running heartbeat. Without a reset
        // the failing cases after it would find both and fail their last two checks.
        QVRLoginManager::resetForTesting();
        defaults().setObject(QStringLiteral("previous@example.com"),
                             QVRLoginManager::userAccountNameKey);
        defaults().setObject(QStringLiteral("weekly"), QVRLoginManager::userSubscriptionTypeKey);
        // A new name for each case, so a password saved by an earlier success cannot be found when
        // a later failure should have stored none.
        const QString name = Keyring::uniqueAccount(QStringLiteral("outcome"));
        server.on(loginPath, c.response);

        const BlockOutcome outcome = logIn(name, QStringLiteral("secret password"));
        const Keyring::Found stored = storedPassword(name);
        if (!c.errorDomain) {
            EXPECT_EQ(outcome.successes, 1);
            EXPECT_EQ(outcome.failures, 0);
            EXPECT_EQ(defaults().stringForKey(QVRLoginManager::userAccountNameKey), name);
            EXPECT_EQ(defaults().stringForKey(QVRLoginManager::userSubscriptionTypeKey),
                      c.storedType ? QString::fromLatin1(c.storedType) : QString());
            EXPECT_EQ(manager().userSubscriptionType(), c.type);
            EXPECT_EQ(stored.status, errSecSuccess);
            EXPECT_EQ(stored.data, QByteArray("secret password"));
            EXPECT_TRUE(manager().isUserLoggedIn());
            // Fatal because the next line dereferences the timer. It ends the whole test, not just
            // this case.
            ASSERT_TRUE(manager().heartBeatTimer());
            EXPECT_TRUE(manager().heartBeatTimer()->isValid());
        } else {
            EXPECT_EQ(outcome.successes, 0);
            EXPECT_EQ(outcome.failures, 1);
            EXPECT_EQ(outcome.error.domain(), QString::fromLatin1(c.errorDomain));
            EXPECT_EQ(outcome.error.code(), c.errorCode);
            // An error that comes from the service's own code carries the code and nothing more;
            // the other domains may add details.
            if (outcome.error.domain() == login) {
                EXPECT_TRUE(outcome.error.userInfo().isEmpty());
            }
            EXPECT_EQ(defaults().stringForKey(QVRLoginManager::userAccountNameKey),
                      QStringLiteral("previous@example.com"));
            EXPECT_EQ(defaults().stringForKey(QVRLoginManager::userSubscriptionTypeKey),
                      QStringLiteral("weekly"));
            EXPECT_EQ(stored.status, errSecItemNotFound);
            EXPECT_FALSE(manager().isUserLoggedIn());
            EXPECT_FALSE(manager().heartBeatTimer());
        }
    }
}

// The token header follows uatMode, and a session cookie that is already there adds no session
// header to a login.
TEST_F(LoginManagerTest, LoginRequestCarriesTheFormAndTheTokenOfTheMode) {
    // A refusal is enough, since only the request matters here, and it keeps the two logins from
    // storing anything.
    server.on(loginPath, Response::json(R"({"ErrorCode":703})"));
    setSessionCookie("session-1");
    struct Case {
        bool uatMode;
        QString token;
    };
    const Case cases[] = {{true, TestSettings::defaults().accountTokenTest},
                          {false, TestSettings::defaults().accountTokenProduction}};
    for (const Case& c : cases) {
        configure({{QStringLiteral("uatMode"), c.uatMode}});
        server.clearRequests();
        logIn(QStringLiteral("a b+c@example.com"), QStringLiteral("p&ss=word"));
        // The requests were cleared for this case, so one means exactly this login. The check is
        // fatal because first() needs a non-empty list.
        ASSERT_EQ(server.requestsTo(loginPath).size(), 1);
        const FixtureServer::Request request = server.requestsTo(loginPath).first();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("AUTHTOKEN"), c.token.toUtf8());
        EXPECT_FALSE(request.hasHeader("auth_token"));
        EXPECT_FALSE(request.hasHeader("qvrid"));
        // Reserved characters must be escaped in the values. A bare "+" would be read as a space
        // by a form decoder, and the "&" and "=" of the password "p&ss=word" would split it into
        // further fields; they travel as %26 and %3D.
        EXPECT_EQ(request.body, "email=a%20b%2Bc%40example.com&password=p%26ss%3Dword");
    }
}

TEST_F(LoginManagerTest, MissingNameSendsAnEmptyFormMissingPasswordSendsTheNameAlone) {
    server.on(loginPath, Response::json(R"({"ErrorCode":702})"));
    struct Case {
        QString name;
        QString password;
        QByteArray body;
    };
    // Null and empty strings differ. A null name drops the password too and leaves the body empty,
    // a null password leaves its field out, and two strings that are empty but not null send both
    // fields without a value.
    const Case cases[] = {
        {QString(), QStringLiteral("pw"), ""},
        {QStringLiteral("x@example.com"), QString(), "email=x%40example.com"},
        {QStringLiteral(""), QStringLiteral(""), "email=&password="},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        EXPECT_EQ(logIn(c.name, c.password).error.code(), 702);
        ASSERT_EQ(server.requestsTo(loginPath).size(), 1);
        EXPECT_EQ(server.requestsTo(loginPath).first().body, c.body);
    }
}

// Saving has to overwrite the item of an account that already has one instead of adding a second
// beside it.
TEST_F(LoginManagerTest, SecondLoginUpdatesTheOneKeychainItem) {
    server.on(loginPath, Response::json(R"({"ErrorCode":0,"Results":["monthly"]})"));
    ASSERT_EQ(logIn(user, QStringLiteral("first")).successes, 1);
    ASSERT_EQ(logIn(user, QStringLiteral("second")).successes, 1);
    EXPECT_EQ(storedPassword(user).data, QByteArray("second"));
    // The lookup above gives back one result, so a duplicate would show only in this count, which
    // is also taken with a separate tool.
    EXPECT_EQ(Keyring::countWithSecretTool(Keychain::defaultKeychain().service(), user), 1);
}

// A check that finds no subscription makes the manager log in again silently with the stored name
// and password. Even when that login succeeds, the caller gets a failure, QVRLoginErrorDomain with
// code 2; when it fails, the caller gets the login's own error. A check that itself fails reports
// its error and starts no login.
TEST_F(LoginManagerTest, SubscriptionOutcomes) {
    struct Case {
        const char* name;
        Response subscription;
        std::optional<Response> login; // the silent login's answer, when one is expected
        const char* errorDomain;       // nullptr: success
        qint64 errorCode;
    };
    // "none, login renewed" shows the longest path: empty Results lead to a login answered with
    // yearly, which is stored, and the failure block then receives code 2. Missing Results and
    // Results that are not a list count as none in the same way.
    const Case cases[] = {
        {"subscribed", Response::json(R"({"ErrorCode":0,"Results":["monthly"]})"), {}, nullptr, 0},
        {"session unknown", Response::json(R"({"ErrorCode":706})"), {}, "QVRLoginErrorDomain", 706},
        {"not JSON", Response::text("oops"), {}, "NSCocoaErrorDomain", 3840},
        {"code 1e30",
         Response::json(R"({"ErrorCode":1e30,"Results":["monthly"]})"),
         {},
         "NSCocoaErrorDomain",
         3840},
        {"server error", Response::json("{}", 503), {}, "HTTPClientErrorDomain", -1011},
        {"cut mid-answer", cutShort(R"({"ErrorCode":0})"), {}, "NSURLErrorDomain", -1005},
        {"none, login renewed", Response::json(R"({"ErrorCode":0,"Results":[]})"),
         Response::json(R"({"ErrorCode":0,"Results":["yearly"]})"), "QVRLoginErrorDomain", 2},
        {"none, login refused", Response::json(R"({"ErrorCode":0})"),
         Response::json(R"({"ErrorCode":703})"), "QVRLoginErrorDomain", 703},
        {"none, login not JSON", Response::json(R"({"Results":"x"})"), Response::text("x"),
         "NSCocoaErrorDomain", 3840},
    };
    // Put into the keychain directly, so the silent login can have the password from nowhere else.
    // None of the cases removes it, so once is enough.
    ASSERT_EQ(Keyring::add(Keychain::defaultKeychain(), user, "kept password"), errSecSuccess);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVRLoginManager::resetForTesting();
        cookies().deleteAllCookies();
        setSessionCookie("session-42");
        defaults().setObject(user, QVRLoginManager::userAccountNameKey);
        defaults().setObject(QStringLiteral("weekly"), QVRLoginManager::userSubscriptionTypeKey);
        server.clearRequests();
        server.on(subscriptionPath, c.subscription);
        // Where no login is expected, one that is sent all the same gets a server error, and the
        // count of logins below reveals it.
        server.on(loginPath, c.login.value_or(Response::json("{}", 500)));

        const BlockOutcome outcome = checkSubscription();
        const QList<FixtureServer::Request> checks = server.requestsTo(subscriptionPath);
        // One check per call also means that the subscription is not asked for again after a
        // renewed login.
        ASSERT_EQ(checks.size(), 1);
        EXPECT_EQ(checks.first().method, "GET");
        EXPECT_EQ(checks.first().header("qvrid"), "session-42");
        // The settings leave uatMode out here, so this also shows that the test token is the one
        // used without it.
        EXPECT_EQ(checks.first().header("AUTHTOKEN"),
                  TestSettings::defaults().accountTokenTest.toUtf8());

        const QList<FixtureServer::Request> logins = server.requestsTo(loginPath);
        EXPECT_EQ(logins.size(), c.login ? 1 : 0);
        if (!logins.isEmpty()) {
            // Decoded before comparing, because the form carries "@" and spaces in escaped form.
            EXPECT_EQ(logins.first().form().queryItemValue("email", QUrl::FullyDecoded), user);
            EXPECT_EQ(logins.first().form().queryItemValue("password", QUrl::FullyDecoded),
                      QStringLiteral("kept password"));
        }
        if (!c.errorDomain) {
            EXPECT_EQ(outcome.successes, 1);
            EXPECT_EQ(outcome.failures, 0);
        } else {
            EXPECT_EQ(outcome.successes, 0);
            EXPECT_EQ(outcome.failures, 1);
            EXPECT_EQ(outcome.error.domain(), QString::fromLatin1(c.errorDomain));
            EXPECT_EQ(outcome.error.code(), c.errorCode);
        }
        // Only a silent login that succeeds stores anything.
        const bool renewed = c.login && c.errorCode == 2;
        // The case "subscribed" matters here as well: its answer names monthly, yet the stored
        // weekly stays, because a check reports its result without writing it to the defaults.
        EXPECT_EQ(defaults().stringForKey(QVRLoginManager::userSubscriptionTypeKey),
                  renewed ? QStringLiteral("yearly") : QStringLiteral("weekly"));
    }
}

// SetUp has removed the stored name. The manager does not stop for that: it sends the login with
// no fields and passes on the service's refusal, here 702.
TEST_F(LoginManagerTest, SilentLoginWithoutAStoredNameSendsAnEmptyForm) {
    server.on(subscriptionPath, Response::json(R"({"ErrorCode":0,"Results":[]})"));
    server.on(loginPath, Response::json(R"({"ErrorCode":702})"));
    const BlockOutcome outcome = checkSubscription();
    EXPECT_EQ(outcome.error.code(), 702);
    ASSERT_EQ(server.requestsTo(loginPath).size(), 1);
    EXPECT_EQ(server.requestsTo(loginPath).first().body, "");
    // Without a session cookie there is no session header either.
    EXPECT_FALSE(server.requestsTo(subscriptionPath).first().hasHeader("qvrid"));
}

TEST_F(LoginManagerTest, HeartbeatIsOneTimerReArmedBeforeEachRequest) {
    // Has to exist before the first timer is set up, so that the heartbeat is scheduled on this
    // clock and can be counted and moved.
    ManualTimeSource clock;
    configure({{QStringLiteral("sessionVerificationInterval"), 30}});
    server.on(sessionPath, Response::json(R"({"ErrorCode":0})"));
    server.on(loginPath, Response::json(R"({"ErrorCode":0,"Results":["monthly"]})"));

    manager().setUpHeartBeatTimer(); // as the splash screen does
    manager().setUpHeartBeatTimer();
    EXPECT_EQ(clock.scheduledCount(), 1);
    // A login sets up the heartbeat as well, so with the two calls above this is the third time,
    // and still one timer is pending.
    ASSERT_EQ(logIn(user, QStringLiteral("pw")).successes, 1);
    EXPECT_EQ(clock.scheduledCount(), 1);
    EXPECT_DOUBLE_EQ(manager().heartBeatTimer()->interval(), 30);

    // One second short of the interval of 30 nothing may have been sent; the further second below
    // makes it due.
    clock.advance(29);
    EXPECT_EQ(server.requestsTo(sessionPath).size(), 0);
    // Set after the timer was armed. The beat still carries it, so the session is read when the
    // request is made and not when the timer is set up.
    setSessionCookie("session-7");
    clock.advance(1);
    // The next one is already pending while the request runs, beside the request's deadline.
    EXPECT_EQ(clock.scheduledCount(), 2);
    EXPECT_DOUBLE_EQ(clock.nextFireTime(), clock.now() + 30);
    // Two requests in total: the login further up and this beat. Once the answer has been handled
    // the request's deadline is gone, and the next beat is the one timer left.
    waitForRequestsToEnd(2);
    EXPECT_EQ(clock.scheduledCount(), 1);
    // value(0) gives an empty request if none was recorded, so a missing beat shows as failed
    // comparisons instead of an access beyond the list.
    const FixtureServer::Request beat = server.requestsTo(sessionPath).value(0);
    EXPECT_EQ(beat.method, "GET");
    EXPECT_EQ(beat.header("qvrid"), "session-7");
    EXPECT_EQ(beat.header("AUTHTOKEN"), TestSettings::defaults().accountTokenTest.toUtf8());
    EXPECT_TRUE(manager().isUserLoggedIn());
}

// The session ends on an answer that arrives whole, has a successful status and carries a readable
// code other than 0. Anything else says nothing certain about the session, so a passing
// disturbance must not log the user out.
TEST_F(LoginManagerTest, HeartbeatOutcomes) {
    struct Case {
        const char* name;
        Response answer;
        bool endsSession;
    };
    // Three cases carry 706, and their transport decides: in a normal answer it ends the session,
    // with status 500 or a body cut short it does not. The text "600" ends it just as a number
    // would.
    const Case cases[] = {
        {"session valid", Response::json(R"({"ErrorCode":0})"), false},
        {"session unknown", Response::json(R"({"ErrorCode":706})"), true},
        {"code as text", Response::json(R"({"ErrorCode":"600"})"), true},
        {"not JSON", Response::text("<html>"), false},
        {"code not a number", Response::json(R"({"ErrorCode":"x"})"), false},
        {"code 1e30", Response::json(R"({"ErrorCode":1e30})"), false},
        {"server error", Response::json(R"({"ErrorCode":706})", 500), false},
        {"cut mid-answer", cutShort(R"({"ErrorCode":706})"), false},
        {"time-out", hanging(), false},
    };
    HTTPClient::setDefaultTimeoutInterval(0.3);
    ManualTimeSource clock;
    configure({{QStringLiteral("sessionVerificationInterval"), 60}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also drops the timer of the previous case. Otherwise the count of scheduled timers below
        // would not start from a known state.
        QVRLoginManager::resetForTesting();
        server.clearRequests();
        server.on(sessionPath, c.answer);
        setSessionCookie("session-9");
        setForeignCookie();
        ASSERT_TRUE(manager().isUserLoggedIn()); // arms the heartbeat
        ASSERT_EQ(clock.scheduledCount(), 1);

        clock.advance(60);
        waitForRequestsToEnd(1);
        if (c.endsSession) {
            // Ending the session empties the whole cookie store, including the cookie of the other
            // host.
            EXPECT_TRUE(cookies().cookies().isEmpty());
            EXPECT_FALSE(manager().heartBeatTimer());
            EXPECT_EQ(clock.scheduledCount(), 0);
            // Asked after the timer checks on purpose: isUserLoggedIn arms a heartbeat when it
            // answers true, which would disturb them.
            EXPECT_FALSE(manager().isUserLoggedIn());
        } else {
            EXPECT_EQ(cookies().cookies().size(), 2);
            EXPECT_EQ(clock.scheduledCount(), 1);
            // Checked before isUserLoggedIn for the same reason: that call could arm a new timer
            // and hide that the old one had stopped.
            EXPECT_TRUE(manager().heartBeatTimer()->isValid());
            EXPECT_TRUE(manager().isUserLoggedIn());
        }
        cookies().deleteAllCookies();
    }
}

// Setting up the timer does not depend on a login. The beat goes out without a session header, and
// the service's refusal leaves the user logged out.
TEST_F(LoginManagerTest, HeartbeatGoesOutWhenNobodyIsLoggedIn) {
    ManualTimeSource clock;
    configure({{QStringLiteral("sessionVerificationInterval"), 0}});
    server.on(sessionPath, Response::json(R"({"ErrorCode":706})"));
    manager().setUpHeartBeatTimer();
    // An interval of 0 would ask without pause; the usual one applies.
    EXPECT_DOUBLE_EQ(manager().heartBeatTimer()->interval(), 900);
    clock.advance(900);
    waitForRequestsToEnd(1);
    EXPECT_FALSE(server.requestsTo(sessionPath).first().hasHeader("qvrid"));
    EXPECT_FALSE(manager().isUserLoggedIn());
}

TEST_F(LoginManagerTest, LogoutWhenNotLoggedInDoesNothing) {
    server.on(logoutPath, Response::json("{}"));
    int calls = 0;
    // Neither block is called in this case, so there is no outcome to wait for. The event loop is
    // run for a while instead, to give a request sent by mistake the time to arrive.
    manager().sendLogOutCallOnSuccess([&] { ++calls; }, [&](const Error&) { ++calls; });
    spinEventLoop(200);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(LoginManagerTest, LogoutClearsTheSessionAndKeepsTheAccount) {
    server.on(loginPath, Response::json(R"({"ErrorCode":0,"Results":["monthly"]})"));
    // A successful status is all a logout needs; its body is not read as JSON, unlike the answers
    // to the other calls.
    server.on(logoutPath, Response::json("not even JSON"));
    ASSERT_EQ(logIn(user, QStringLiteral("pw")).successes, 1);
    setSessionCookie("session-secret-value");
    setForeignCookie();

    const BlockOutcome outcome = runWithBlocks(
        [](auto success, auto failure) { manager().sendLogOutCallOnSuccess(success, failure); });
    EXPECT_EQ(outcome.successes, 1);
    // The session travels in the Cookie header here and not in a qvrid header as it does for the
    // check and the heartbeat. The Set-Cookie header of the request names the cookie with its host
    // and path but leaves the session value out.
    const FixtureServer::Request request = server.requestsTo(logoutPath).value(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("AUTHTOKEN"), TestSettings::defaults().accountTokenTest.toUtf8());
    EXPECT_FALSE(request.hasHeader("qvrid"));
    EXPECT_TRUE(request.header("Cookie").contains("qvrid=session-secret-value"));
    EXPECT_EQ(request.header("Set-Cookie"), "qvrid; domain=127.0.0.1; path=/");

    EXPECT_FALSE(manager().isUserLoggedIn());
    EXPECT_FALSE(manager().heartBeatTimer());
    // The store is emptied as a whole, so the cookie of the other host goes as well.
    EXPECT_TRUE(cookies().cookies().isEmpty());
    EXPECT_TRUE(defaults().stringForKey(QVRLoginManager::userSubscriptionTypeKey).isNull());
    // Name and password outlive the logout; they are what a silent login sends. Only the
    // subscription type is removed from the defaults.
    EXPECT_EQ(defaults().stringForKey(QVRLoginManager::userAccountNameKey), user);
    EXPECT_EQ(storedPassword(user).data, QByteArray("pw"));
}

// The manager is not reset between the two failures, so the second logout starts from what the
// first one left. That it is sent at all shows that the user still counted as logged in.
TEST_F(LoginManagerTest, FailedLogoutKeepsTheSession) {
    HTTPClient::setDefaultTimeoutInterval(0.3);
    const Response failures[] = {Response::json("{}", 500), hanging()};
    for (const Response& failure : failures) {
        server.on(logoutPath, failure);
        setSessionCookie("session-1");
        ASSERT_TRUE(manager().isUserLoggedIn());
        defaults().setObject(QStringLiteral("monthly"), QVRLoginManager::userSubscriptionTypeKey);
        const BlockOutcome outcome = runWithBlocks([](auto success, auto failure) {
            manager().sendLogOutCallOnSuccess(success, failure);
        });
        EXPECT_EQ(outcome.failures, 1);
        // Accepts either code because both cases share this check: -1011 belongs to the status 500
        // and -1001 to the time-out.
        EXPECT_TRUE(outcome.error.code() == -1011 || outcome.error.code() == -1001);
        EXPECT_EQ(cookies().cookies().size(), 1);
        EXPECT_TRUE(manager().isUserLoggedIn());
        EXPECT_TRUE(manager().heartBeatTimer()->isValid());
        EXPECT_EQ(defaults().stringForKey(QVRLoginManager::userSubscriptionTypeKey),
                  QStringLiteral("monthly"));
    }
}

// Follows the answer through its sources in turn: a cookie for the account service, whatever its
// name, then the flag, and before both the existence of an account service.
TEST_F(LoginManagerTest, LoggedInTest) {
    // Cookies of the account service count; they arm the heartbeat once.
    EXPECT_FALSE(manager().isUserLoggedIn());
    setForeignCookie();
    EXPECT_FALSE(manager().isUserLoggedIn());
    EXPECT_FALSE(manager().heartBeatTimer());
    QNetworkCookie anyName("anything", "1");
    anyName.setPath(QStringLiteral("/"));
    cookies().setCookie(anyName, QUrl(accountURL()));
    EXPECT_TRUE(manager().isUserLoggedIn());
    // Holding the pointer keeps the first timer alive, so a new one could not get the same address
    // and the comparison below really proves that it is the same timer.
    const std::shared_ptr<Timer> armed = manager().heartBeatTimer();
    ASSERT_TRUE(armed);
    EXPECT_TRUE(manager().isUserLoggedIn());
    EXPECT_EQ(manager().heartBeatTimer(), armed);

    // The flag answers once the cookies are gone.
    cookies().deleteAllCookies();
    // Nothing has set the flag explicitly up to here. Finding the cookie earlier must have set it,
    // and so the answer outlives the cookie.
    EXPECT_TRUE(manager().isUserLoggedIn());
    manager().setUserLoggedIn(false);
    EXPECT_FALSE(manager().isUserLoggedIn());

    // Without an account service nobody is logged in, whatever the flag.
    configure({{QStringLiteral("authenticationURL"), QVariant()}});
    manager().setUserLoggedIn(true);
    EXPECT_FALSE(manager().isUserLoggedIn());
}

TEST_F(LoginManagerTest, WithoutAnAccountServiceRequestsFailAsBadURL) {
    configure({{QStringLiteral("authenticationURL"), QVariant()}});
    // With no address there is nothing to send to. The failure still arrives through the failure
    // block, so callers need no separate test for a missing service, and the password is not
    // saved.
    const BlockOutcome login = logIn(user, QStringLiteral("pw"));
    EXPECT_EQ(login.error.domain(), NSURLErrorDomain);
    EXPECT_EQ(login.error.code(), NSURLErrorBadURL);
    EXPECT_EQ(checkSubscription().error.code(), NSURLErrorBadURL);
    EXPECT_EQ(storedPassword(user).status, errSecItemNotFound);
}

TEST_F(LoginManagerTest, KeychainItemOfTheManager) {
    std::optional<std::pair<QString, Error>> read;
    // Reading is asynchronous. The result is emptied first, because a value from the previous read
    // would end the wait at once.
    const auto get = [&](const QString& key) {
        read.reset();
        manager().getPasswordForKey(key, [&](const QString& password, const Error& error) {
            read.emplace(password, error);
        });
        EXPECT_TRUE(waitFor([&] { return read.has_value(); }, 20000));
    };
    get(user);
    // A missing item is not an error: password and error are both null. A null key, tried next,
    // behaves the same way. A keychain that cannot be reached does give an error, as the child
    // process test shows.
    EXPECT_TRUE(read->first.isNull());
    EXPECT_TRUE(read->second.isNull());
    get(QString());
    EXPECT_TRUE(read->first.isNull());
    EXPECT_TRUE(read->second.isNull());

    bool saved = false;
    // Letters outside ASCII show that the text is encoded and decoded the same way on its path
    // through the keychain.
    manager().savePassword(QStringLiteral("äöü"), user, [&] { saved = true; });
    ASSERT_TRUE(waitFor([&] { return saved; }, 20000));
    get(user);
    EXPECT_EQ(read->first, QStringLiteral("äöü"));
    EXPECT_TRUE(read->second.isNull());

    bool deleted = false;
    manager().deletePasswordForKey(user, [&] { deleted = true; });
    ASSERT_TRUE(waitFor([&] { return deleted; }, 20000));
    get(user);
    EXPECT_TRUE(read->first.isNull());
}

// The keychain holds the password of the current account alone: a successful login under another
// name removes the previous item, and a refused one changes nothing.
TEST_F(LoginManagerTest, ALoginAsAnotherAccountReplacesThePreviousKeychainItem) {
    const QString refused = Keyring::uniqueAccount(QStringLiteral("refused"));
    const QString next = Keyring::uniqueAccount(QStringLiteral("next"));
    server.on(loginPath, Response::json(R"({"ErrorCode":0,"Results":["monthly"]})"));
    ASSERT_EQ(logIn(user, QStringLiteral("first")).successes, 1);

    // A login the service refuses leaves the keychain as it was.
    server.enqueue(loginPath, Response::json(R"({"ErrorCode":703})"));
    ASSERT_EQ(logIn(refused, QStringLiteral("wrong")).failures, 1);
    EXPECT_EQ(storedPassword(user).data, QByteArray("first"));

    ASSERT_EQ(logIn(next, QStringLiteral("second")).successes, 1);
    EXPECT_EQ(storedPassword(next).data, QByteArray("second"));
    EXPECT_EQ(storedPassword(user).status, errSecItemNotFound);
    EXPECT_EQ(Keyring::countWithSecretTool(Keychain::defaultKeychain().service(), user), 0);
    // Checked once more at the end, so the later successful login has not brought the refused
    // account's password in either.
    EXPECT_EQ(storedPassword(refused).status, errSecItemNotFound);
    EXPECT_EQ(defaults().stringForKey(QVRLoginManager::userAccountNameKey), next);
}

// Needs neither server nor keyring, as the check is a static function of the address.
TEST(LoginManagerAddresses, TheAccountServiceIsReachedOverTLSOrOnThisMachine) {
    const std::pair<const char*, bool> cases[] = {
        {"https://account.example/", true},
        {"HTTPS://ACCOUNT.EXAMPLE/api", true},
        {"http://127.0.0.1:8080/", true},
        {"http://127.5.6.7/", true},
        {"http://[::1]:8080/", true},
        {"http://localhost:8080/", true},
        {"http://LocalHost/", true},
        {"http://account.example/", false},
        {"http://127.0.0.1.example/", false},
        {"http://localhost.example/", false},
        {"http://127.0.0.1@account.example/", false},
        {"http://10.0.0.1/", false},
        {"http://[::2]/", false},
        {"ftp://127.0.0.1/", false},
        {"ws://localhost/", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(QVRLoginManager::isSafeAccountServiceURL(QUrl(QString::fromLatin1(url))), allowed)
            << url;
}

TEST_F(LoginManagerTest, AccountRequestsToAPlainAddressElsewhereFailUnsent) {
    HTTPClient::setDefaultTimeoutInterval(5);
    ProxyTrap trap;
    // The trap catches a plain request for another host.
    bool probed = false;
    // Without this probe the counts of 0 further down would prove little, since the trap might not
    // work at all. Both blocks set the flag because reaching the trap matters, not the answer. The
    // request goes through HTTPClient directly and is sent, so the refusals below concern account
    // requests and not plain requests as such.
    HTTPClient::enqueueRequest(
        HTTPClient(QUrl(QStringLiteral("http://account.example/")))
            .requestWithMethod(QStringLiteral("GET"), QStringLiteral("probe"), {}),
        [&](const HTTPResponse&, const QByteArray&) { probed = true; },
        [&](const Error&) { probed = true; });
    ASSERT_TRUE(waitFor([&] { return probed; }));
    ASSERT_EQ(trap.proxy.requestsTo("/probe").size(), 1);
    trap.proxy.clearRequests();

    // Every path of the account service, as a full address of its own.
    const auto pathsOn = [](const QString& prefix) {
        return QVariantMap{
            {QStringLiteral("authenticationPath"), prefix + loginPath},
            {QStringLiteral("subscriptionVerificationPath"), prefix + subscriptionPath},
            {QStringLiteral("sessionVerificationPath"), prefix + sessionPath},
            {QStringLiteral("logOutPath"), prefix + logoutPath}};
    };
    struct Case {
        const char* name;
        QVariantMap document;
    };
    // The path cases require the check to look at the resolved address.
    // "//account.example/api/auth/login" takes the scheme http from the fixture's address but
    // replaces its host, so testing the base address would let it pass.
    const Case cases[] = {
        {"plain address", {{QStringLiteral("authenticationURL"), "http://account.example/"}}},
        {"spelt in capitals",
         {{QStringLiteral("authenticationURL"), "HTTP://Account.Example:80/"}}},
        {"paths naming a plain host", pathsOn(QStringLiteral("http://account.example"))},
        {"paths naming a host only", pathsOn(QStringLiteral("//account.example"))},
        {"another scheme", {{QStringLiteral("authenticationURL"), "ftp://account.example/"}}},
    };
    ManualTimeSource clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.document);
        QVRLoginManager::resetForTesting();
        expectRefused(logIn(user, QStringLiteral("secret password")));
        expectRefused(checkSubscription());
        // A logout does nothing and calls no block when nobody is logged in, so the flag is needed
        // to get a refusal at all.
        manager().setUserLoggedIn(true);
        expectRefused(runWithBlocks([](auto success, auto failure) {
            manager().sendLogOutCallOnSuccess(success, failure);
        }));
        EXPECT_TRUE(manager().isUserLoggedIn());
        // The heartbeat fails silently and goes on.
        manager().sendHeartBeatAPICall();
        // The one timer is the next heartbeat. A refused request leaves no deadline behind, and
        // the refusal does not stop the beat.
        EXPECT_EQ(clock.scheduledCount(), 1);
        // Gives a request that slipped through the time to reach either server before the counts
        // are taken.
        spinEventLoop(50);
        EXPECT_EQ(trap.proxy.requestCount(), 0);
        EXPECT_EQ(server.requestCount(), 0);
        EXPECT_EQ(storedPassword(user).status, errSecItemNotFound);
    }

    // An https address is asked for: through the trap that is a tunnel request alone, which
    // carries nothing of the account.
    configure({{QStringLiteral("authenticationURL"), "https://account.example/"}});
    // The login cannot succeed, since the trap does not act as the account service. What matters
    // is the single request it recorded.
    EXPECT_EQ(logIn(user, QStringLiteral("secret password")).failures, 1);
    ASSERT_EQ(trap.proxy.requestCount(), 1);
    EXPECT_EQ(trap.proxy.requests().first().method, "CONNECT");
    EXPECT_EQ(trap.proxy.requests().first().target, "account.example:443");
}

TEST_F(LoginManagerTest, AccountRequestsFollowNoRedirectToAPlainAddressElsewhere) {
    HTTPClient::setDefaultTimeoutInterval(5);
    ProxyTrap trap;
    // The answer has an empty body, so the status and the Location header are all the client can
    // go by.
    const auto redirect = [](int status, const QByteArray& location) {
        return Response::text({}, status).withHeader("Location", location);
    };
    server.on(QStringLiteral("/moved/login"),
              Response::json(R"({"ErrorCode":0,"Results":["monthly"]})"));
    // A plain address elsewhere is refused for each kind of redirect; one on this machine, or
    // given relatively, is followed.
    struct Case {
        int status;
        QByteArray location;
        bool followed;
    };
    // 307 and 308 ask the client to repeat the request with its method and body, so following one
    // of them would carry the form with the password along. The last two stay on this machine: the
    // relative location resolves against the fixture, and the full one names it.
    const Case cases[] = {
        {301, "http://account.example/api/auth/login", false},
        {302, "http://account.example/api/auth/login", false},
        {303, "http://account.example/api/auth/login", false},
        {307, "http://account.example/api/auth/login", false},
        {308, "http://account.example:8080/api/auth/login", false},
        {307, "/moved/login", true},
        {308, server.baseURL().toUtf8() + "/moved/login", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        SCOPED_TRACE(c.location.toStdString());
        server.on(loginPath, redirect(c.status, c.location));
        server.on(subscriptionPath, redirect(c.status, c.location));
        server.on(logoutPath, redirect(c.status, c.location));
        server.on(sessionPath, redirect(c.status, c.location));
        QVRLoginManager::resetForTesting();
        cookies().deleteAllCookies();
        trap.proxy.clearRequests();

        const BlockOutcome login = logIn(user, QStringLiteral("secret password"));
        // For an allowed target, arriving there once is the whole test. The requests are cleared
        // before moving on because the next case counts its own.
        if (c.followed) {
            EXPECT_EQ(login.successes, 1);
            EXPECT_EQ(server.requestsTo(QStringLiteral("/moved/login")).size(), 1);
            server.clearRequests();
            continue;
        }
        // The expected host is that of the redirect's target. The error thus names the address
        // that was refused and not the fixture's, where the request had first gone.
        expectRefused(login);
        EXPECT_EQ(storedPassword(user).status, errSecItemNotFound);
        EXPECT_EQ(checkSubscription().failures, 1);
        manager().setUserLoggedIn(true);
        EXPECT_EQ(runWithBlocks([](auto success, auto failure) {
                      manager().sendLogOutCallOnSuccess(success, failure);
                  }).failures,
                  1);
        manager().sendHeartBeatAPICall();
        // Login, subscription check, logout and heartbeat each reach the fixture once and are
        // stopped at the redirect, which makes four. The heartbeat reports to nobody, so this wait
        // is what ensures that it is over.
        waitForRequestsToEnd(4);
        EXPECT_EQ(trap.proxy.requestCount(), 0);
        // Sending the heartbeat also armed the next one. It is removed so that no further beat can
        // enter the counts of a later case.
        manager().removeHeartBeatTimer();
        server.clearRequests();
    }
}

// Without a Secret Service: the login still succeeds, reading is the keychain error, and the
// silent login goes without a password.
TEST(LoginManagerWithoutKeychain, LoginWorksReadingFailsAsCodeOne) {
    // The session bus is part of the environment of a whole process, so it is taken away from a
    // child instead of from this one. The DISABLED_ prefix keeps googletest from running the
    // child's test in an ordinary run.
    const ChildProcess::Result child = ChildProcess::runTest(
        QStringLiteral("LoginManagerChild.DISABLED_NoKeychain"), ChildProcess::withoutSessionBus());
    EXPECT_TRUE(child.passed()) << child.output.toStdString();
}

TEST(LoginManagerChild, DISABLED_NoKeychain) {
    // Stops the test when somebody runs disabled tests in a normal process, where a keychain may
    // well be present and the expectations below would not hold.
    ASSERT_TRUE(ChildProcess::isChild());
    ManualTimeSource clock; // the keychain fails by itself, not by its time limit
    FixtureServer server;
    // This test has no fixture class behind it, so it applies its own settings. The child exists
    // for this test, which is why nothing is put back at the end.
    QVRSettingsManager::sharedInstance()->applyDocument(
        {{QStringLiteral("authenticationURL"), server.baseURL() + QStringLiteral("/")}});
    server.on(loginPath, Response::json(R"({"ErrorCode":0,"Results":["monthly"]})"));
    QVRLoginManager& manager = *QVRLoginManager::sharedInstance();
    const QString user = QStringLiteral("nokeychain@example.com");

    const BlockOutcome login = runWithBlocks([&](auto success, auto failure) {
        manager.requestAuthenticationWithUserName(user, QStringLiteral("pw"), success, failure);
    });
    EXPECT_EQ(login.successes, 1);
    EXPECT_TRUE(manager.isUserLoggedIn());

    std::optional<Error> readError;
    manager.getPasswordForKey(user, [&](const QString& password, const Error& error) {
        // The password is null as for a missing item; the error is what tells an unreachable
        // keychain from an account without a password.
        EXPECT_TRUE(password.isNull());
        readError = error;
    });
    ASSERT_TRUE(waitFor([&] { return readError.has_value(); }));
    EXPECT_EQ(readError->domain(), QVRLoginErrorDomain);
    EXPECT_EQ(readError->code(), QVRLoginErrorKeychain);

    server.on(subscriptionPath, Response::json(R"({"ErrorCode":0,"Results":[]})"));
    // Replaces the successful answer from above. The code 703 in the outcome then shows that the
    // silent login was really sent and that its refusal is reported, not the keychain error that
    // came before it.
    server.on(loginPath, Response::json(R"({"ErrorCode":703})"));
    server.clearRequests();
    const BlockOutcome check = runWithBlocks([&](auto success, auto failure) {
        manager.requestSubscriptionTypeOnSuccess(success, failure);
    });
    EXPECT_EQ(check.error.code(), 703);
    ASSERT_EQ(server.requestsTo(loginPath).size(), 1);
    // The name was stored in the defaults by the first login although the password could not be
    // saved. The form therefore has the email field and leaves the password field out, instead of
    // sending it empty.
    EXPECT_EQ(server.requestsTo(loginPath).first().body, "email=nokeychain%40example.com");
}
