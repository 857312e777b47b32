/*
 * Checks how the HTTP client builds requests and how transfers end: with a response, a status
 * error, a network error, or silence once the context object is gone. Local fixture servers supply
 * answers that are good, cut short, late, hanging or too long. The helpers build on each other:
 * run makes a request from a client, send waits for its outcome, and start only hands it over.
 * Results arrive through the event loop, so a test has to let it run before looking at them.
 */
#include "platform/net/HTTPClient.h"
#include "platform/net/NetworkActivityIndicatorManager.h"

#include "tests/support/FixtureServer.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <QObject>

#include <optional>

namespace {

// A success fills response and body, a failure fills error and leaves response empty. Both set
// done, which is what the waits look at.
struct Outcome {
    bool done = false;
    std::optional<HTTPResponse> response;
    QByteArray body;
    Error error;
};

// Sends the request; the outcome fills in when it completes.
void start(const URLRequest& request, Outcome& outcome) {
    // The callbacks hold a reference to outcome, so the caller must keep it alive and in place
    // until done is set.
    HTTPClient::enqueueRequest(
        request,
        [&](const HTTPResponse& response, const QByteArray& body) {
            outcome.response = response;
            outcome.body = body;
            outcome.done = true;
        },
        [&](const Error& error) {
            outcome.error = error;
            outcome.done = true;
        });
}

// A wait that runs out after ten seconds marks the test as failed but still returns, with done
// left false.
Outcome send(const URLRequest& request) {
    Outcome outcome;
    start(request, outcome);
    EXPECT_TRUE(waitFor([&] { return outcome.done; }, 10000));
    return outcome;
}

Outcome run(const HTTPClient& client, const QString& method, const QString& path,
            const QVariantMap& parameters = {}) {
    return send(client.requestWithMethod(method, path, parameters));
}

} // namespace

TEST(HTTPClient, UrlResolution) {
    struct Case {
        const char* base;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"http://h", "urls.json", "http://h/urls.json"},
        {"http://h/", "urls.json", "http://h/urls.json"},
        {"http://h/cms", "series", "http://h/cms/series"},
        {"http://h/cms/", "series/42", "http://h/cms/series/42"},
        {"http://h/cms/", "/api/auth/login", "http://h/api/auth/login"},
        {"http://h/a/b", "c", "http://h/a/b/c"},
        {"http://h:8080/epg/", "1700000000", "http://h:8080/epg/1700000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HTTPClient::URLForPath(QUrl(c.base), c.path).toString(), c.expected)
            << c.base << " + " << c.path;
    }
}

TEST(HTTPClient, EncodingOfParameters) {
    // Requests are built here but not sent, so nothing has to listen on this port.
    const HTTPClient client(QUrl("http://127.0.0.1:1/base/"));
    // The map sorts its keys, so the encoded order is a, b, name whatever the order here. The
    // values cover the characters that would break a query if left alone: a space becomes %20, &
    // becomes %26, + becomes %2B, and Æ becomes its two UTF-8 bytes, %C3%86.
    const QVariantMap parameters{
        {"b", "x y&z=1"}, {"a", 25}, {"name", QString::fromUtf8("Ærø?/+")}};

    const URLRequest get = client.requestWithMethod("GET", "list", parameters);
    EXPECT_EQ(get.url.toString(QUrl::FullyEncoded),
              "http://127.0.0.1:1/base/list?a=25&b=x%20y%26z%3D1&name=%C3%86r%C3%B8%3F%2F%2B");
    EXPECT_TRUE(get.body.isEmpty());
    EXPECT_FALSE(get.hasHeader("Content-Type"));

    // A POST carries the same encoded text in its body and leaves the URL without a query.
    const URLRequest post = client.requestWithMethod("POST", "list", parameters);
    EXPECT_EQ(post.url.toString(), "http://127.0.0.1:1/base/list");
    EXPECT_EQ(post.body, "a=25&b=x%20y%26z%3D1&name=%C3%86r%C3%B8%3F%2F%2B");
    EXPECT_EQ(post.value("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
}

TEST(HTTPClient, OutcomesAgainstAServer) {
    FixtureServer server;
    server.on("/ok", FixtureServer::Response::json("[]"));
    server.on("/missing", FixtureServer::Response::text("nope", 404));
    server.on("/broken", FixtureServer::Response::text("oops", 500));
    FixtureServer::Response cut = FixtureServer::Response::json("{\"a\": \"0123456789\"}");
    // The connection ends after five bytes of a longer body. The status line was good by then, yet
    // the client must report a lost connection instead of handing over the part it has.
    cut.cutBodyAfter = 5;
    server.on("/cut", cut);
    FixtureServer::Response closed;
    closed.closeAtOnce = true;
    server.on("/closed", closed);

    const HTTPClient client(QUrl(server.baseURL()));

    Outcome ok = run(client, "GET", "ok");
    ASSERT_TRUE(ok.response);
    EXPECT_EQ(ok.response->statusCode, 200);
    EXPECT_EQ(ok.body, "[]");

    // A server that answers with an error status gives an error in the client's own domain, with
    // the status in its user info. Transfers that break, as further down, use NSURLErrorDomain
    // instead.
    Outcome missing = run(client, "GET", "missing");
    EXPECT_EQ(missing.error.domain(), HTTPClientErrorDomain);
    EXPECT_EQ(missing.error.code(), NSURLErrorBadServerResponse);
    EXPECT_EQ(missing.error.userInfo().value(HTTPResponseStatusCodeKey).toInt(), 404);

    Outcome broken = run(client, "POST", "broken", {{"x", 1}});
    EXPECT_EQ(broken.error.userInfo().value(HTTPResponseStatusCodeKey).toInt(), 500);

    Outcome cutShort = run(client, "GET", "cut");
    EXPECT_EQ(cutShort.error.domain(), NSURLErrorDomain);
    EXPECT_EQ(cutShort.error.code(), NSURLErrorNetworkConnectionLost);

    Outcome closedAtOnce = run(client, "GET", "closed");
    EXPECT_EQ(closedAtOnce.error.domain(), NSURLErrorDomain);
    EXPECT_EQ(closedAtOnce.error.code(), NSURLErrorNetworkConnectionLost);
}

TEST(HTTPClient, RefusedAndTimedOut) {
    // The probe server finds a free port and gives it up at the end of its scope, so nothing
    // listens there when the client connects and the connection is refused.
    quint16 freePort = 0;
    {
        FixtureServer probe;
        freePort = probe.port();
    }
    const HTTPClient refusedClient(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(freePort)));
    Outcome refused = run(refusedClient, "GET", "x");
    EXPECT_EQ(refused.error.domain(), NSURLErrorDomain);
    EXPECT_EQ(refused.error.code(), NSURLErrorCannotConnectToHost);

    FixtureServer server;
    FixtureServer::Response hang;
    hang.hang = true;
    server.on("/slow", hang);
    const HTTPClient client(QUrl(server.baseURL()));
    URLRequest request = client.requestWithMethod("GET", "slow", {});
    // Shortened to 0.3 seconds so that the hanging server trips the time-out quickly.
    request.timeoutInterval = 0.3;
    Outcome outcome;
    HTTPClient::enqueueRequest(request, nullptr, [&](const Error& e) {
        outcome.error = e;
        outcome.done = true;
    });
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_EQ(outcome.error.code(), NSURLErrorTimedOut);
}

TEST(HTTPClient, BadBaseURLFailsWithBadURL) {
    // With parentheses outside and inside, this line would declare a function, so the braces are
    // needed to make it an object.
    const HTTPClient client{QUrl()};
    // An unusable base URL is reported through the failure callback when a request is sent, not
    // when the client is constructed.
    Outcome outcome = run(client, "GET", "series");
    EXPECT_EQ(outcome.error.domain(), NSURLErrorDomain);
    EXPECT_EQ(outcome.error.code(), NSURLErrorBadURL);
}

TEST(HTTPClient, CompletionsTiedToAContextThatDiesBeforeTheReplyAreDropped) {
    struct Case {
        int status;
        bool contextDies;
    };
    // Crosses success and failure with a living and a dead context, because the two callbacks must
    // be dropped alike.
    const Case cases[] = {{200, false}, {200, true}, {500, false}, {500, true}};
    FixtureServer server;
    for (const Case& c : cases) {
        FixtureServer::Response late = FixtureServer::Response::text("late", c.status);
        // The delay leaves time to destroy the context while the request is still under way.
        late.delayMs = 100;
        server.on("/late", late);
        const HTTPClient client(QUrl(server.baseURL()));
        auto context = std::make_unique<QObject>();
        int calls = 0;
        client.getPath(
            "late", {}, context.get(), [&](const HTTPResponse&, const QByteArray&) { ++calls; },
            [&](const Error&) { ++calls; });
        // A dropped completion makes no call that could be waited for. The activity count stands
        // in for it: it is 1 as soon as the request is handed over and returns to 0 when the
        // transfer has ended, with or without a callback.
        auto& indicator = NetworkActivityIndicatorManager::sharedManager();
        EXPECT_EQ(indicator.activityCount(), 1);
        if (c.contextDies)
            context.reset();
        ASSERT_TRUE(waitFor([&] { return indicator.activityCount() == 0; }, 10000));
        // Gives a stray callback time to arrive, so that a count of 0 means dropped and not merely
        // late.
        spinEventLoop(20);
        EXPECT_EQ(calls, c.contextDies ? 0 : 1) << c.status << " " << c.contextDies;
    }
}

TEST(HTTPClient, AnEarlyFailureTiedToAContextThatDiesIsDropped) {
    for (const bool contextDies : {false, true}) {
        auto context = std::make_unique<QObject>();
        int failures = 0;
        // A default request has no URL and fails without reaching the network. The failure still
        // comes later through the event loop and not inside this call, which is why destroying the
        // context afterwards can stop it.
        HTTPClient::enqueueRequest(URLRequest(), context.get(), nullptr,
                                   [&](const Error&) { ++failures; });
        if (contextDies)
            context.reset();
        spinEventLoop(20);
        EXPECT_EQ(failures, contextDies ? 0 : 1) << contextDies;
    }
}

TEST(HTTPClient, AnswersLongerThanTheRequestAcceptsFailUnread) {
    using Response = FixtureServer::Response;
    constexpr qint64 kDocument = URLRequest::kDocumentLengthLimit;
    // Declares a length that need not match the seven bytes of the body, so a refusal has to come
    // from the declared length alone.
    const auto declaring = [](qint64 length) {
        Response response = Response::json("[1,2,3]");
        response.declaredLength = length;
        return response;
    };
    // Declares no length, so the client can find out that the answer is too long only by counting
    // the bytes as they arrive.
    const auto streaming = [](qint64 length) {
        Response response = Response::json({});
        response.streamedBytes = length;
        return response;
    };
    struct Case {
        const char* what;
        Response answer;
        qint64 limit;      // 0: the default's
        qint64 bodyLength; // -1: refused
    };
    // The bound itself is still accepted: with a limit of 1000, 1000 bytes pass and 1001 are
    // refused. An error page that is too long fails for its length, and its status 500 is not what
    // gets reported.
    const Case cases[] = {
        {"a document declared one byte too long", declaring(kDocument + 1), 0, -1},
        {"a document streamed past the bound without a length", streaming(2 * kDocument), 0, -1},
        {"a document of exactly the bound", streaming(kDocument), 0, kDocument},
        {"declared over a bound of the request's own", declaring(1001), 1000, -1},
        {"streamed over a bound of the request's own", streaming(1001), 1000, -1},
        {"streamed up to a bound of the request's own", streaming(1000), 1000, 1000},
        {"an error page over the bound",
         [] {
             Response response = Response::text({}, 500);
             response.streamedBytes = 1001;
             return response;
         }(),
         1000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureServer server;
        server.on("/big", c.answer);
        const HTTPClient client(QUrl(server.baseURL()));
        URLRequest request = client.requestWithMethod("GET", "big", {});
        if (c.limit > 0)
            request.maximumResponseLength = c.limit;
        const Outcome outcome = send(request);
        // Stops here if the wait in send ran out, since the outcome would then have nothing to
        // check.
        ASSERT_TRUE(outcome.done);
        if (c.bodyLength >= 0) {
            EXPECT_TRUE(outcome.error.isNull())
                << outcome.error.localizedDescription().toStdString();
            EXPECT_EQ(outcome.body.size(), c.bodyLength);
            continue;
        }
        EXPECT_EQ(outcome.error.domain(), NSURLErrorDomain);
        EXPECT_EQ(outcome.error.code(), NSURLErrorDataLengthExceedsMaximum);
        // The message has to name the bound that applied, either the request's own or the default.
        EXPECT_TRUE(outcome.error.localizedDescription().contains(
            QString::number(c.limit > 0 ? c.limit : kDocument)))
            << outcome.error.localizedDescription().toStdString();
        EXPECT_EQ(outcome.error.userInfo().value(NSURLErrorFailingURLErrorKey).toUrl(),
                  request.url);
        // The client stopped taking a long answer: the server could not write the whole of it.
        if (c.answer.streamedBytes > kDocument)
            EXPECT_LT(server.bodyBytesWritten(), c.answer.streamedBytes);
    }
}

TEST(HTTPClient, AnAnswerDrippingInFailsAtTheWholeTransferDeadline) {
    // Must exist before the requests start, so that their deadlines are scheduled on it. Time on
    // this clock moves when the test advances it, which spares the test from waiting out five
    // minutes.
    ManualTimeSource clock;
    FixtureServer server;
    // The leading spaces keep the body valid JSON while making it long enough to be still arriving
    // when the deadline strikes.
    FixtureServer::Response drip = FixtureServer::Response::json(QByteArray(2000, ' ') + "[]");
    drip.dripIntervalMs = 10;
    server.on("/drip", drip);
    server.on("/quick", FixtureServer::Response::json("[]"));
    const HTTPClient client(QUrl(server.baseURL()));

    // A request that ends leaves nothing behind on the clock.
    EXPECT_TRUE(run(client, "GET", "quick").response.has_value());
    EXPECT_EQ(clock.scheduledCount(), 0);

    // Two values show that the deadline scales with the request's time-out: 60 seconds gives 300
    // and 2 gives 10.
    for (const double timeout : {60.0, 2.0}) {
        SCOPED_TRACE(timeout);
        URLRequest request = client.requestWithMethod("GET", "drip", {});
        request.timeoutInterval = timeout;
        Outcome outcome;
        start(request, outcome);
        // The server's count runs on across requests, so progress is measured from here.
        const qint64 before = server.bodyBytesWritten();
        // Every byte restarts the idle time-out; the whole may take five times as long.
        ASSERT_TRUE(waitFor([&] { return server.bodyBytesWritten() > before + 5; }));
        // Stops half a second short of the deadline, at 299.5 or 9.5 seconds.
        clock.advance(timeout * 5 - 0.5);
        // Gives a failure that came too early the chance to be delivered before the check that
        // nothing has ended.
        spinEventLoop(30);
        EXPECT_FALSE(outcome.done);
        clock.advance(0.5);
        ASSERT_TRUE(waitFor([&] { return outcome.done; }, 2000));
        EXPECT_EQ(outcome.error.domain(), NSURLErrorDomain);
        EXPECT_EQ(outcome.error.code(), NSURLErrorTimedOut);
        // A transfer that failed must also leave nothing scheduled, or the next round would start
        // with a leftover deadline.
        EXPECT_EQ(clock.scheduledCount(), 0);
    }
}
