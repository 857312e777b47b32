/*
 * Runs real settings loads against a fixture server and checks what each document, failure or gate
 * call leaves in the settings singleton. A test first decides what "/urls.json" answers, then
 * load() starts the request and turns the event loop until one of the two blocks has run, and the
 * getters show the outcome. The singleton, the build settings and the HTTP timeout are shared by
 * the whole process, so they are reset or restored around the tests that change them.
 */
#include "core/config/QVRSettingsManager.h"

#include "platform/net/HTTPClient.h"

#include "tests/support/FixtureServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

namespace {

class QVRSettingsManagerTest : public ::testing::Test {
protected:
    // The singleton outlives a test, so it is reset first; otherwise a configuration loaded by the
    // previous test would make isConfigLoaded() true from the start. The host is then pointed at
    // this test's own server, which has to happen before any load.
    void SetUp() override {
        QVRSettingsManager::resetForTesting();
        TestSettings::useServiceHost(server.baseURL());
    }
    // SetUp() redirected the global build settings to a server that goes away with the fixture, so
    // the defaults are put back for whatever runs next.
    void TearDown() override { BuildSettings::setCurrent(TestSettings::defaults()); }

    // What one load reported. The done flag tells a load that failed from one that never answered,
    // since succeeded is false in both cases.
    struct Result {
        bool done = false;
        bool succeeded = false;
        Error error;
    };

    // Turns the asynchronous load into a blocking call. Both blocks write to the local result by
    // reference and set done last, and the wait allows ten seconds. The check is an EXPECT because
    // the fatal ASSERT macros can't be used in a function that returns a value.
    Result load() {
        Result result;
        QVRSettingsManager::sharedInstance()->loadSettingsOnSuccess(
            [&] {
                result.succeeded = true;
                result.done = true;
            },
            [&](const Error& error) {
                result.error = error;
                result.done = true;
            });
        EXPECT_TRUE(waitFor([&] { return result.done; }, 10000));
        return result;
    }

    // Sets the standing answer for the settings path. A later call replaces it, which lets one
    // test load several documents in turn.
    void serve(const QByteArray& document) {
        server.on("/urls.json", FixtureServer::Response::json(document));
    }

    // GoogleTest builds a new fixture object for each test, so each one has its own server and
    // starts with an empty request log.
    FixtureServer server;
};

// Every value here differs from the default for its key, so a field that was ignored would be
// noticed. One interval is a number and the other is text, and the addresses come both with and
// without a final slash to show that they are stored untouched.
const QByteArray kFull = R"({
  "authenticationURL": "https://auth.example/", "serviceEPGURL": "https://epg.example/",
  "serviceURL": "https://cms.example/", "termsConditionsURL": "https://terms.example",
  "registrationURL": "https://signup.example", "contactsURL": "https://contacts.example",
  "sessionVerificationInterval": 60, "epgRefreshInterval": "3600",
  "helpURL": "https://help.example/", "helpPath": "help.json",
  "authenticationPath": "/a/login", "sessionVerificationPath": "/a/session",
  "subscriptionVerificationPath": "/a/subscription", "logOutPath": "/a/logout", "uatMode": false
})";

} // namespace

TEST_F(QVRSettingsManagerTest, EmptyDocumentGivesTheDefaults) {
    serve("{}");
    // The pointer is taken before the load and read after it, so the load has to fill the existing
    // object and not put a new one in its place.
    const QVRSettingsManager* s = QVRSettingsManager::sharedInstance();
    EXPECT_FALSE(s->isConfigLoaded());
    // The interval is 0 here and 900 after the load: defaults are applied by a load, even of an
    // empty document, and are not there from the start.
    EXPECT_EQ(s->sessionVerificationInterval(), 0u);

    ASSERT_TRUE(load().succeeded);
    EXPECT_TRUE(s->isConfigLoaded());
    // The addresses have no default. They must be null and not merely empty, which is why isNull()
    // is used.
    for (const QString& url : {s->authenticationURL(), s->serviceEPGURL(), s->serviceURL(),
                               s->termsConditionsURL(), s->registrationURL(), s->contactsURL()})
        EXPECT_TRUE(url.isNull());
    EXPECT_EQ(s->sessionVerificationInterval(), 900u);
    EXPECT_EQ(s->epgRefreshInterval(), 86400u);
    // Without a "helpURL" the help address falls back to the service host itself, which SetUp()
    // set to this server.
    EXPECT_EQ(s->helpURL(), server.baseURL());
    EXPECT_EQ(s->helpPath(), "helptext.json");
    EXPECT_EQ(s->authenticationPath(), "/api/auth/login");
    EXPECT_EQ(s->sessionVerificationPath(), "/api/auth/verify/session");
    EXPECT_EQ(s->subscriptionVerificationPath(), "/api/auth/verify/subscription");
    EXPECT_EQ(s->logOutPath(), "/api/auth/logout");
    EXPECT_TRUE(s->uatMode());

    const auto requests = server.requestsTo("/urls.json");
    // Fatal on a mismatch, because the lines below index the first request.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("auth_token"),
              TestSettings::defaults().catalogueClientToken.toUtf8());
}

TEST_F(QVRSettingsManagerTest, FullDocumentIsStoredAsGiven) {
    serve(kFull);
    ASSERT_TRUE(load().succeeded);
    const QVRSettingsManager* s = QVRSettingsManager::sharedInstance();
    EXPECT_EQ(s->authenticationURL(), "https://auth.example/");
    EXPECT_EQ(s->serviceEPGURL(), "https://epg.example/");
    EXPECT_EQ(s->serviceURL(), "https://cms.example/");
    EXPECT_EQ(s->termsConditionsURL(), "https://terms.example");
    EXPECT_EQ(s->registrationURL(), "https://signup.example");
    EXPECT_EQ(s->contactsURL(), "https://contacts.example");
    EXPECT_EQ(s->sessionVerificationInterval(), 60u);
    EXPECT_EQ(s->epgRefreshInterval(), 3600u);
    EXPECT_EQ(s->helpURL(), "https://help.example/");
    EXPECT_EQ(s->helpPath(), "help.json");
    EXPECT_EQ(s->authenticationPath(), "/a/login");
    EXPECT_EQ(s->sessionVerificationPath(), "/a/session");
    EXPECT_EQ(s->subscriptionVerificationPath(), "/a/subscription");
    EXPECT_EQ(s->logOutPath(), "/a/logout");
    EXPECT_FALSE(s->uatMode());
}

// Shows how loosely typed values become an unsigned interval and a flag. A key that is missing or
// can't be converted gives its default, 86400 or true, and the load still succeeds.
TEST_F(QVRSettingsManagerTest, ValueConversions) {
    struct Case {
        const char* document;
        quint32 epgRefreshInterval;
        bool uatMode;
    };
    // Fractions are cut towards zero: 3600.9 gives 3600, "4294967295.5" gives the largest 32-bit
    // value, and -0.5 gives 0 and so doesn't count as negative. For the flag, text is read too:
    // "NO" and "false" are false, while " 007" is true despite the leading space and zeros.
    const Case cases[] = {
        {R"({"epgRefreshInterval": 3600})", 3600, true},
        {R"({"epgRefreshInterval": "3600"})", 3600, true},
        {R"({"epgRefreshInterval": 3600.9})", 3600, true},
        {R"({"epgRefreshInterval": 4294967295})", 4294967295u, true},
        {R"({"epgRefreshInterval": "4294967295.5"})", 4294967295u, true},
        {R"({"epgRefreshInterval": -0.5})", 0, true},
        {R"({"epgRefreshInterval": null, "uatMode": null})", 86400, true},
        {R"({"epgRefreshInterval": "soon"})", 86400, true},
        {R"({"epgRefreshInterval": {"a": 1}})", 86400, true},
        {R"({"uatMode": false})", 86400, false},
        {R"({"uatMode": 0})", 86400, false},
        {R"({"uatMode": 1})", 86400, true},
        {R"({"uatMode": "NO"})", 86400, false},
        {R"({"uatMode": "YES"})", 86400, true},
        {R"({"uatMode": "true"})", 86400, true},
        {R"({"uatMode": "false"})", 86400, false},
        {R"({"uatMode": " 007"})", 86400, true},
    };
    // All cases go through the same manager, so leftovers would show: the 0 stored for -0.5 must
    // give way to 86400 when the next document holds null.
    for (const Case& c : cases) {
        serve(c.document);
        ASSERT_TRUE(load().succeeded) << c.document;
        const QVRSettingsManager* s = QVRSettingsManager::sharedInstance();
        EXPECT_EQ(s->epgRefreshInterval(), c.epgRefreshInterval) << c.document;
        EXPECT_EQ(s->uatMode(), c.uatMode) << c.document;
    }
}

// A load replaces the configuration and doesn't merge into it. The second document names neither
// the contacts address nor the interval, so the address becomes null again and the interval goes
// from 5 back to 900.
TEST_F(QVRSettingsManagerTest, ReloadAppliesTheWholeNewDocument) {
    serve(R"({"contactsURL": "https://contacts.example", "sessionVerificationInterval": 5})");
    ASSERT_TRUE(load().succeeded);
    serve(R"({"serviceURL": "https://cms.example/"})");
    ASSERT_TRUE(load().succeeded);
    const QVRSettingsManager* s = QVRSettingsManager::sharedInstance();
    EXPECT_TRUE(s->contactsURL().isNull());
    EXPECT_EQ(s->sessionVerificationInterval(), 900u);
    EXPECT_EQ(s->serviceURL(), "https://cms.example/");
}

TEST_F(QVRSettingsManagerTest, FailedLoadsChangeNothing) {
    struct Case {
        const char* name;
        FixtureServer::Response response;
        QString domain;
        qint64 code;
    };
    FixtureServer::Response cut = FixtureServer::Response::json(R"({"serviceURL": "https://x/"})");
    // The body stops inside its first key. The expected error is the lost connection, not corrupt
    // JSON, so the transport failure must be reported before any parsing.
    cut.cutBodyAfter = 8;
    // Bad statuses, unusable documents and broken connections each have their own error domain. A
    // document must be a JSON object, so a valid array or null fails like "<html>" does. The value
    // 4294967296 is one more than the largest accepted interval, and -5 fails although -0.5 is
    // accepted as 0.
    const Case cases[] = {
        {"500", FixtureServer::Response::text("down", 500), HTTPClientErrorDomain,
         NSURLErrorBadServerResponse},
        {"404", FixtureServer::Response::text("gone", 404), HTTPClientErrorDomain,
         NSURLErrorBadServerResponse},
        {"not JSON", FixtureServer::Response::json("<html>"), NSCocoaErrorDomain,
         NSPropertyListReadCorruptError},
        {"array", FixtureServer::Response::json("[1, 2]"), NSCocoaErrorDomain,
         NSPropertyListReadCorruptError},
        {"null", FixtureServer::Response::json("null"), NSCocoaErrorDomain,
         NSPropertyListReadCorruptError},
        {"cut off", cut, NSURLErrorDomain, NSURLErrorNetworkConnectionLost},
        // Intervals are unsigned 32-bit numbers of seconds: beyond that they are malformed.
        {"interval 2^32", FixtureServer::Response::json(R"({"epgRefreshInterval": 4294967296})"),
         NSCocoaErrorDomain, NSPropertyListReadCorruptError},
        {"interval 1e30", FixtureServer::Response::json(R"({"sessionVerificationInterval": 1e30})"),
         NSCocoaErrorDomain, NSPropertyListReadCorruptError},
        {"interval 1e30 as text",
         FixtureServer::Response::json(R"({"sessionVerificationInterval": "1e30"})"),
         NSCocoaErrorDomain, NSPropertyListReadCorruptError},
        {"interval infinite as text",
         FixtureServer::Response::json(R"({"epgRefreshInterval": "inf"})"), NSCocoaErrorDomain,
         NSPropertyListReadCorruptError},
        {"interval negative", FixtureServer::Response::json(R"({"epgRefreshInterval": -5})"),
         NSCocoaErrorDomain, NSPropertyListReadCorruptError},
    };
    // Starts from values that differ from the defaults. With uatMode false and a service address
    // set, a failed load that cleared the settings or reset them would be caught.
    serve(kFull);
    ASSERT_TRUE(load().succeeded);
    for (const Case& c : cases) {
        // A queued answer is used for one request ahead of the standing one, so each load gets its
        // own failure while kFull stays in place behind it.
        server.enqueue("/urls.json", c.response);
        const Result result = load();
        EXPECT_FALSE(result.succeeded) << c.name;
        EXPECT_EQ(result.error.domain(), c.domain) << c.name;
        EXPECT_EQ(result.error.code(), c.code) << c.name;
        const QVRSettingsManager* s = QVRSettingsManager::sharedInstance();
        EXPECT_TRUE(s->isConfigLoaded()) << c.name;
        EXPECT_EQ(s->serviceURL(), "https://cms.example/") << c.name;
        EXPECT_FALSE(s->uatMode()) << c.name;
    }
}

TEST_F(QVRSettingsManagerTest, RefusedAndTimedOutLoadsFailWithTheirCodes) {
    quint16 freePort = 0;
    {
        // Takes a port that was free a moment ago and gives it up at the end of the block, so
        // nothing should be listening there when the load connects.
        FixtureServer probe;
        freePort = probe.port();
    }
    TestSettings::useServiceHost(QStringLiteral("http://127.0.0.1:%1").arg(freePort));
    Result refused = load();
    EXPECT_EQ(refused.error.domain(), NSURLErrorDomain);
    EXPECT_EQ(refused.error.code(), NSURLErrorCannotConnectToHost);
    EXPECT_FALSE(QVRSettingsManager::sharedInstance()->isConfigLoaded());

    TestSettings::useServiceHost(server.baseURL());
    FixtureServer::Response hang;
    // The server accepts the request but doesn't answer, so only the client's timeout can end the
    // load. At 0.3 seconds it runs out well before the ten seconds that load() waits.
    hang.hang = true;
    server.on("/urls.json", hang);
    const double saved = HTTPClient::defaultTimeoutInterval();
    HTTPClient::setDefaultTimeoutInterval(0.3);
    Result timedOut = load();
    // The timeout is static and would carry over into later tests, so it is restored as soon as
    // the load has ended.
    HTTPClient::setDefaultTimeoutInterval(saved);
    EXPECT_EQ(timedOut.error.domain(), NSURLErrorDomain);
    EXPECT_EQ(timedOut.error.code(), NSURLErrorTimedOut);
    EXPECT_FALSE(QVRSettingsManager::sharedInstance()->isConfigLoaded());
}

TEST_F(QVRSettingsManagerTest, GateAnswersAtOnceWhenLoaded) {
    serve("{}");
    ASSERT_TRUE(load().succeeded);
    // The load above sent a request of its own, which must not count below.
    server.clearRequests();
    bool ran = false;
    QVRSettingsManager::validateSettingsWithSuccessBlock([&] { ran = true; }, nullptr);
    // Checked before the event loop turns: once the settings are loaded, the block runs inside the
    // call itself.
    EXPECT_TRUE(ran);
    // Gives a request sent in the background time to reach the server and be counted.
    spinEventLoop(50);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(QVRSettingsManagerTest, GateLoadsFirstAndEachCallWhileNotLoadedSendsItsOwnRequest) {
    serve("{}");
    int successes = 0;
    QVRSettingsManager::validateSettingsWithSuccessBlock([&] { ++successes; }, nullptr);
    QVRSettingsManager::validateSettingsWithSuccessBlock([&] { ++successes; }, nullptr);
    // Nothing may run inside the calls while the settings are not loaded.
    EXPECT_EQ(successes, 0);
    ASSERT_TRUE(waitFor([&] { return successes == 2; }));
    // The second call doesn't join the load already under way, so two calls make two requests.
    EXPECT_EQ(server.requestsTo("/urls.json").size(), 2);
    EXPECT_TRUE(QVRSettingsManager::sharedInstance()->isConfigLoaded());
}

TEST_F(QVRSettingsManagerTest, GateHandsTheFailureThroughOrRunsNothingWithoutABlock) {
    server.on("/urls.json", FixtureServer::Response::text("down", 503));
    Error seen;
    QVRSettingsManager::validateSettingsWithSuccessBlock(
        [] { FAIL() << "success after a failure"; }, [&](const Error& e) { seen = e; });
    ASSERT_TRUE(waitFor([&] { return !seen.isNull(); }));
    EXPECT_EQ(seen.userInfo().value(HTTPResponseStatusCodeKey).toInt(), 503);

    bool anything = false;
    QVRSettingsManager::validateSettingsWithSuccessBlock([&] { anything = true; }, nullptr);
    // Without a failure block nothing reports the end of this load, so the test waits for the
    // second request to arrive and then turns the loop a little longer to let the answer be
    // handled.
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/urls.json").size() == 2; }));
    spinEventLoop(50);
    EXPECT_FALSE(anything);
    EXPECT_FALSE(QVRSettingsManager::sharedInstance()->isConfigLoaded());
}

// The help sections are set by the caller and are not part of the document, so a load that resets
// everything else to defaults must leave them alone.
TEST_F(QVRSettingsManagerTest, HelpSectionsOutliveLoads) {
    QVRSettingsManager::sharedInstance()->setHelpSectionInfoArray({QVariant(1), QVariant(2)});
    serve("{}");
    ASSERT_TRUE(load().succeeded);
    EXPECT_EQ(QVRSettingsManager::sharedInstance()->helpSectionInfoArray().size(), 2);
}
