/*
 * Checks how the WWW-Authenticate headers of a 401 become a challenge, and how the HTTP client
 * then resends, gives up or fails depending on what the handler does. Local fixture servers issue
 * the refusals and record the requests they receive. The fetch helper runs one GET to its end and
 * keeps a copy of each challenge put to the handler, so a test can compare what was asked with
 * what was sent.
 */
#include "platform/net/HTTPClient.h"
#include "platform/net/URLAuthenticationChallenge.h"

#include "tests/support/FixtureServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

namespace {

using Response = FixtureServer::Response;

// The challenge text goes into the header unchanged, so a test decides exactly what the client has
// to parse.
Response refusal(const QByteArray& challenge) {
    return Response::text("who are you?", 401).withHeader("WWW-Authenticate", challenge);
}

// Either ending sets done, so a test tells success from failure by whether error is null. The
// challenges stand in the order in which they were put to the handler.
struct Outcome {
    bool done = false;
    QByteArray body;
    Error error;
    QList<URLAuthenticationChallenge> challenges;
};

// A GET of url whose challenges are answered by answer (or not at all).
Outcome fetch(const QUrl& url, std::function<void(URLAuthenticationChallenge&)> answer) {
    // The callbacks write into this local by reference, which is why the function waits for one of
    // them before it returns.
    Outcome outcome;
    URLRequest request;
    request.url = url;
    // Stays empty when answer is empty. The client then sees no handler at all, which is a
    // different case from a handler that leaves the challenge unanswered.
    HTTPClient::ChallengeHandler handler;
    if (answer) {
        handler = [&outcome, answer](URLAuthenticationChallenge& challenge) {
            answer(challenge);
            outcome.challenges.append(challenge);
        };
    }
    HTTPClient::enqueueRequest(
        request,
        [&](const HTTPResponse&, const QByteArray& body) {
            outcome.body = body;
            outcome.done = true;
        },
        [&](const Error& error) {
            outcome.error = error;
            outcome.done = true;
        },
        handler);
    EXPECT_TRUE(waitFor([&] { return outcome.done; }, 10000));
    return outcome;
}

// The ä makes the encoding of the credential matter: it takes two bytes in UTF-8 and one in
// Latin-1, so the Base64 text would differ between them.
void answerAlways(URLAuthenticationChallenge& challenge) {
    challenge.useCredential(QStringLiteral("user"), QStringLiteral("pässword"));
}

} // namespace

TEST(AuthenticationChallenge, ReadFromTheResponse) {
    // Basic is picked wherever it stands, and its name is reported in one spelling. Commas
    // separate parameters as well as challenges, so after qop="auth" the parser has to notice that
    // Basic starts a new challenge. The == that ends the Negotiate token must likewise not be
    // taken for a parameter. Digest is reported when no Basic is offered, and no challenge at all
    // gives an empty method and realm.
    const struct {
        const char* name;
        QList<QByteArray> headers;
        const char* method;
        const char* realm;
    } cases[] = {
        {"basic", {R"(Basic realm="QVR terms")"}, "Basic", "QVR terms"},
        {"any spelling", {R"(bASIC realm=plain)"}, "Basic", "plain"},
        {"escaped quote",
         {R"(Basic realm="say \"hi\", then go")"},
         "Basic",
         R"(say "hi", then go)"},
        {"basic after digest",
         {R"(Digest realm="d", nonce="abc=", qop="auth", Basic realm="b")"},
         "Basic",
         "b"},
        {"in a header of its own", {"Negotiate", R"(Basic realm="b")"}, "Basic", "b"},
        {"token68 first",
         {R"(Negotiate YIIGhgYJKoZIhvcSAQICAQBuggZ1MIIGcaADAgEFoQMCAQ6iBwMFACAAAA==, Basic realm="x")"},
         "Basic",
         "x"},
        {"digest only", {R"(Digest realm="d", nonce="n")"}, "Digest", "d"},
        {"none", {}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The unrelated header must be passed over, and the lower-case names added below must
        // still be recognised. In the last case this header is the whole list.
        QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "text/plain"}};
        for (const QByteArray& value : c.headers)
            headers.append({"www-authenticate", value});
        // The host is given in mixed case and without a port, so the checks expect it lower-cased
        // and the port filled in as 443 from https. The 2 comes back as the failure count.
        const URLAuthenticationChallenge challenge = URLAuthenticationChallenge::fromResponse(
            QUrl(QStringLiteral("https://Terms.Example/page")), headers, 2);
        EXPECT_EQ(challenge.protectionSpace().authenticationMethod, QString::fromLatin1(c.method));
        EXPECT_EQ(challenge.protectionSpace().realm, QString::fromUtf8(c.realm));
        EXPECT_EQ(challenge.protectionSpace().host, QStringLiteral("terms.example"));
        EXPECT_EQ(challenge.protectionSpace().protocol, QStringLiteral("https"));
        EXPECT_EQ(challenge.protectionSpace().port, 443);
        EXPECT_EQ(challenge.previousFailureCount(), 2);
        EXPECT_FALSE(challenge.hasCredential());
    }
}

TEST(AuthenticationChallenge, ACredentialForBasicSendsTheRequestOnceMore) {
    FixtureServer server;
    // The queued refusal is used up by the first request, so the resent one gets the lasting
    // answer registered below.
    server.enqueue("/page", refusal(R"(Basic realm="r")"));
    server.on("/page", Response::text("welcome"));
    const Outcome outcome = fetch(QUrl(server.baseURL() + "/page"), answerAlways);
    EXPECT_TRUE(outcome.error.isNull()) << outcome.error.localizedDescription().toStdString();
    EXPECT_EQ(outcome.body, "welcome");
    ASSERT_EQ(outcome.challenges.size(), 1);
    EXPECT_EQ(outcome.challenges.at(0).previousFailureCount(), 0);
    EXPECT_EQ(outcome.challenges.at(0).protectionSpace().port, server.port());
    const QList<FixtureServer::Request> requests = server.requestsTo("/page");
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(requests.at(0).hasHeader("Authorization")) << "nothing before it is asked for";
    EXPECT_EQ(requests.at(1).header("Authorization"),
              "Basic " + QByteArray("user:pässword").toBase64());
}

// Three answered challenges, with failure counts 0, 1 and 2, belong to one first request and three
// resent ones. The refusal of the last is reported as the error without asking again. A Digest
// challenge reaches the handler too, but a credential given for it causes no second request.
TEST(AuthenticationChallenge, RefusedCredentialsAndOtherMethodsEndInTheRefusal) {
    const struct {
        const char* name;
        const char* challenge;
        bool answer;
        int requests;
        QList<int> failureCounts;
    } cases[] = {
        {"unanswered", R"(Basic realm="r")", false, 1, {0}},
        {"answered every time",
         R"(Basic realm="r")",
         true,
         1 + HTTPClient::maximumAuthenticationAttempts,
         {0, 1, 2}},
        {"digest", R"(Digest realm="r", nonce="n")", true, 1, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureServer server;
        server.on("/page", refusal(c.challenge));
        // The lambda captures nothing, so it converts to a function pointer and both arms of the
        // conditional get one type. It still counts as a handler, just one that gives no
        // credential.
        const Outcome outcome = fetch(
            QUrl(server.baseURL() + "/page"),
            c.answer ? answerAlways : [](URLAuthenticationChallenge&) {});
        EXPECT_EQ(outcome.error.domain(), HTTPClientErrorDomain);
        EXPECT_EQ(outcome.error.userInfo().value(HTTPResponseStatusCodeKey).toInt(), 401);
        EXPECT_EQ(server.requestsTo("/page").size(), c.requests);
        QList<int> counts;
        for (const URLAuthenticationChallenge& challenge : outcome.challenges)
            counts.append(challenge.previousFailureCount());
        EXPECT_EQ(counts, c.failureCounts);
    }
}

// The empty braces make an empty function, so fetch passes no handler on and the first 401 goes
// straight to the failure callback.
TEST(AuthenticationChallenge, WithoutAHandlerA401IsTheFailure) {
    FixtureServer server;
    server.on("/page", refusal(R"(Basic realm="r")"));
    const Outcome outcome = fetch(QUrl(server.baseURL() + "/page"), {});
    EXPECT_EQ(outcome.error.userInfo().value(HTTPResponseStatusCodeKey).toInt(), 401);
    EXPECT_EQ(server.requestCount(), 1);
}

// Both servers run on the same machine and differ by port, so the port shows which of them a
// challenge names. After the redirect it has to be the second server, or a handler could hand a
// credential meant for the first one to the other.
TEST(AuthenticationChallenge, TheCredentialGoesOnlyWhereTheChallengeCameFrom) {
    FixtureServer terms;
    FixtureServer elsewhere;
    elsewhere.on("/moved", refusal(R"(Basic realm="r")"));
    terms.on("/page", Response::text("", 302).withHeader(
                          "Location", (elsewhere.baseURL() + "/moved").toUtf8()));
    QList<int> ports;
    // The handler notes the port and sets no credential, so the 401 stands as the outcome.
    const Outcome outcome =
        fetch(QUrl(terms.baseURL() + "/page"), [&ports](URLAuthenticationChallenge& challenge) {
            ports.append(challenge.protectionSpace().port);
        });
    EXPECT_EQ(ports, QList<int>{elsewhere.port()}) << "the handler sees who asks";
    EXPECT_EQ(outcome.error.userInfo().value(HTTPResponseStatusCodeKey).toInt(), 401);
}
