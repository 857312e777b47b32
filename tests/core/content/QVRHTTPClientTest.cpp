/*
 * Checks how JSON requests end, what headers and parameters two HTTP clients send, and how a URL
 * protocol relays a load to its client, with a fixture server set up afresh in each case. Replies
 * arrive through callbacks, so a case starts a request and waits on a flag, a recorded event or
 * the server's request count. Local variables carry the outcome from callback to assertion and
 * must not be read before that wait.
 */
#include "core/content/QVRHTTPClient.h"
#include "core/content/QVRObjectManager.h"
#include "core/content/QVRURLProtocol.h"

#include "tests/support/FixtureServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

namespace {

QByteArray token() {
    return TestSettings::defaults().catalogueClientToken.toUtf8();
}

struct JSONResult {
    bool succeeded = false;
    bool failed = false;
    QVariant json;
    Error error;
};

// Turns the two callbacks into one return value. Both write into the local result by reference, so
// the wait has to come before the return. If neither block runs in time, both flags stay false and
// the caller's ASSERT_TRUE on the expected flag ends that test.
JSONResult getJSON(const FixtureServer& server, const QString& path) {
    JSONResult result;
    QVRHTTPClient::getURL(
        server.baseURL(), path, {},
        [&](const QVariant& json) {
            result.json = json;
            result.succeeded = true;
        },
        [&](const Error& error) {
            result.error = error;
            result.failed = true;
        });
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only be used in
    // functions returning void.
    EXPECT_TRUE(waitFor([&] { return result.succeeded || result.failed; }));
    return result;
}

} // namespace

TEST(QVRHTTPClient, ClassMethodOutcomes) {
    FixtureServer server;
    server.on("/empty", FixtureServer::Response::json("[]"));
    server.on("/object", FixtureServer::Response::json(R"({"a": [1, "b"]})"));
    server.on("/html", FixtureServer::Response::text("<html>not json</html>"));
    // The body is valid JSON, so a failure for this path can only come from the 404.
    server.on("/gone", FixtureServer::Response::json("{\"also\": \"json\"}", 404));

    const JSONResult empty = getJSON(server, "empty");
    ASSERT_TRUE(empty.succeeded);
    // An invalid QVariant would also convert to an empty list, so the type is checked to tell a
    // parsed [] from no value at all.
    EXPECT_EQ(empty.json.typeId(), QMetaType::QVariantList);
    EXPECT_TRUE(empty.json.toList().isEmpty());

    const JSONResult object = getJSON(server, "object");
    ASSERT_TRUE(object.succeeded);
    EXPECT_EQ(object.json.toMap().value("a").toList().value(1).toString(), "b");

    const JSONResult html = getJSON(server, "html");
    ASSERT_TRUE(html.failed);
    // The reply itself succeeds; the failure comes from reading the body, hence the Cocoa domain
    // and not the HTTP one.
    EXPECT_EQ(html.error.domain(), NSCocoaErrorDomain);
    EXPECT_EQ(html.error.code(), NSPropertyListReadCorruptError);

    // The status decides before the body is read as JSON.
    const JSONResult gone = getJSON(server, "gone");
    ASSERT_TRUE(gone.failed);
    EXPECT_EQ(gone.error.domain(), HTTPClientErrorDomain);
    EXPECT_EQ(gone.error.userInfo().value(HTTPResponseStatusCodeKey).toInt(), 404);
}

TEST(QVRHTTPClient, FailureWithoutABlockCallsNothing) {
    FixtureServer server;
    server.on("/gone", FixtureServer::Response::text("x", 404));
    bool succeeded = false;
    QVRHTTPClient::getURL(
        server.baseURL(), "gone", {}, [&](const QVariant&) { succeeded = true; }, nullptr);
    // With no failure block there is no callback to wait for, so the request's arrival at the
    // server is the signal, followed by 50 ms for the reply to come back.
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
    spinEventLoop(50);
    EXPECT_FALSE(succeeded);
}

TEST(QVRHTTPClient, BothClientsSendTheTokenOnEveryRequest) {
    FixtureServer server;
    server.setFallback(
        [](const FixtureServer::Request&) { return FixtureServer::Response::json("[]"); });

    bool done = false;
    QVRHTTPClient::getURL(
        server.baseURL(), "plain", {}, [&](const QVariant&) { done = true; }, nullptr);
    ASSERT_TRUE(waitFor([&] { return done; }));
    // Cleared before each new request, otherwise the next wait would end at once on the old value.
    // Waiting out one request before sending the next also fixes the order that requests[0] to
    // requests[3] rely on.
    done = false;
    QVRHTTPClient::postWithURL(
        server.baseURL(), "form", {{"count", 25}}, [&](const QVariant&) { done = true; }, nullptr);
    ASSERT_TRUE(waitFor([&] { return done; }));

    const auto manager = QVRObjectManager::managerWithBaseURL(QUrl(server.baseURL() + "/cms/"));
    for (const char* method : {"GET", "POST"}) {
        done = false;
        HTTPClient::enqueueRequest(
            manager->requestWithMethod(method, "series", {{"start", 0}}),
            [&](const HTTPResponse&, const QByteArray&) { done = true; }, nullptr);
        ASSERT_TRUE(waitFor([&] { return done; }));
    }

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    for (const auto& request : requests)
        EXPECT_EQ(request.header("auth_token"), token()) << request.target.toStdString();
    EXPECT_EQ(requests[1].form().queryItemValue("count"), "25");
    EXPECT_EQ(requests[2].target, "/cms/series?start=0");
    EXPECT_EQ(requests[3].header("Content-Type"),
              "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(requests[3].body, "start=0");
    EXPECT_EQ(requests[2].header("Accept"), "application/json");
    EXPECT_EQ(requests[3].header("Accept"), "application/json");
}

namespace {

// Writes each callback down as a short string, so that order, count and cache policy can be
// compared in one list. Body pieces are joined in data, while each piece adds its own event.
struct RecordingClient : URLProtocolClient {
    QStringList events;
    HTTPResponse response;
    QByteArray data;
    void didReceiveResponse(const HTTPResponse& r, CacheStoragePolicy policy) override {
        response = r;
        events << (policy == CacheStoragePolicy::NotAllowed ? "response (not cached)" : "response");
    }
    void didLoadData(const QByteArray& d) override {
        data += d;
        events << "data";
    }
    void didFinishLoading() override { events << "finished"; }
    void didFailWithError(const Error& error) override {
        events << "failed " + QString::number(error.code());
    }
};

} // namespace

TEST(QVRURLProtocol, PassesEverythingThroughOnceMarked) {
    FixtureServer server;
    server.on("/page", FixtureServer::Response::text("hello"));
    server.on("/missing", FixtureServer::Response::text("nope", 404));

    URLRequest request;
    request.url = QUrl(server.baseURL() + "/page");
    EXPECT_TRUE(QVRURLProtocol::canInitWithRequest(request));

    RecordingClient client;
    QVRURLProtocol protocol(request, &client);
    protocol.startLoading();
    ASSERT_TRUE(waitFor([&] { return client.events.contains("finished"); }));
    EXPECT_EQ(client.events, QStringList({"response (not cached)", "data", "finished"}));
    EXPECT_EQ(client.data, "hello");
    EXPECT_EQ(protocol.mutableData(), "hello");
    EXPECT_EQ(protocol.response().statusCode, 200);

    // Any status is passed on as a response, not as a failure.
    RecordingClient missingClient;
    URLRequest missing;
    missing.url = QUrl(server.baseURL() + "/missing");
    QVRURLProtocol missingProtocol(missing, &missingClient);
    missingProtocol.startLoading();
    ASSERT_TRUE(waitFor([&] { return missingClient.events.contains("finished"); }));
    EXPECT_EQ(missingClient.response.statusCode, 404);
    EXPECT_EQ(missingClient.data, "nope");

    // A copy of the accepted request, so the property is the only difference behind the changed
    // answer.
    URLRequest marked = request;
    URLProtocol::setProperty(true, QVRURLProtocolHandledKey, marked);
    EXPECT_FALSE(QVRURLProtocol::canInitWithRequest(marked));
}

TEST(QVRURLProtocol, StoppingCancelsWithoutCallbacks) {
    FixtureServer server;
    FixtureServer::Response slow = FixtureServer::Response::text("late");
    // Long enough to stop the load while the reply is still pending; the 400 ms spin below
    // outlasts it, so a late callback would be recorded.
    slow.delayMs = 200;
    server.on("/slow", slow);
    URLRequest request;
    request.url = QUrl(server.baseURL() + "/slow");
    RecordingClient client;
    QVRURLProtocol protocol(request, &client);
    protocol.startLoading();
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
    protocol.stopLoading();
    spinEventLoop(400);
    // Empty also means no failed event: a stopped load is not reported as an error.
    EXPECT_TRUE(client.events.isEmpty());
}
