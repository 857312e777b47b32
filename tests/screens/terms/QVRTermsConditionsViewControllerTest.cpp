/*
 * Checks the terms and conditions screen in two layers. The TermsPage tests call static functions
 * directly: assembling the page from the service's HTML, deciding on an authentication challenge
 * and building the error page. The TermsScreen tests present the real screen over a root
 * controller while a local fixture server answers /urls.json, which names the terms address, and
 * /terms itself. They script the server first, then present, and mostly wait for the screen to
 * settle as shown or failed before reading its buttons, status view and page text. Settings and
 * the stored acceptance key outlive a screen, so they are reset around these tests.
 */
#include "screens/terms/QVRTermsConditionsViewController.h"

#include "core/config/QVRSettingsManager.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include "tests/support/FixtureServer.h"
#include "tests/support/OpenedURLs.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"
#include "tests/support/WebViewTaps.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

using Response = FixtureServer::Response;
using Terms = QVRTermsConditionsViewController;

// A page shaped like the service's: its site frame around the content blocks.
QByteArray termsPage(const QString& base) {
    // The header and footer lie outside the two content blocks, so finding "Menu" in the shown
    // text would mean that the frame was not stripped. The privacy link carries &amp;amp; in its
    // address on purpose: the tap test expects it to open with a plain ampersand.
    return QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<title>Terms</title><link rel="stylesheet" href="%1/terms.css"></head>
<body><div class="site-header">Menu</div>
<div class="cfct-module kzo-html"><h1>Terms &amp; Conditions</h1>
<p>These terms apply to every programme you watch. Read the
<a href="https://example.com/privacy?a=1&amp;b=2">privacy page</a>.</p></div>
<div class="cfct-module kzo-html"><h2>Your account</h2>
<p>Keep your password to yourself; you are responsible for your account.</p></div>
<div class="site-footer">Footer</div></body></html>)")
        .arg(base)
        .toUtf8();
}

const QByteArray termsStyle =
    "body { color: #CCCCCC; } h1 { color: #FFFFFF; } a { color: #E90800; }";

// The WWW-Authenticate header is what turns the 401 into a Basic challenge that a credential can
// answer.
Response refusal() {
    return Response::text("<html><body>Authorization required</body></html>", 401)
        .withHeader("WWW-Authenticate", R"(Basic realm="terms")");
}

// Basic authentication joins user and password with a colon and encodes the UTF-8 bytes: user "u"
// and password "p" give "u:p", sent as "Basic dTpw". The settings are read at the call, so the
// result follows whatever the fixture has put in place.
QByteArray expectedAuthorization() {
    const BuildSettings& settings = BuildSettings::current();
    return "Basic " + (settings.termsUser + u':' + settings.termsPassword).toUtf8().toBase64();
}

// What the screen shows, as the state table names it.
struct Looks {
    // The order of these fields matters, since looks() fills them by position.
    bool acceptVisible;
    bool acceptTouchable;
    bool refreshVisible;
    bool refreshEnabled;
    bool statusVisible;
};

// What the dismissal found, and when.
struct DismissalNotes {
    bool dismissing = false;
    // Stays an invalid variant until the dismissal, or if no key was stored by then; toBool() is
    // false in both cases.
    QVariant keyAtDismissal;
};

// Records the stored key at the moment the screen starts to go, which cannot be seen from outside
// once the dismissal has run.
class ProbedTerms : public Terms {
public:
    // Not owned. While it is null nothing is recorded; once set, it has to outlive the screen's
    // disappearance.
    DismissalNotes* notes = nullptr;

    // The notes are taken before the base class runs, so nothing it does on disappearing can make
    // the key look stored earlier than it was.
    void viewWillDisappear(bool animated) override {
        if (notes) {
            notes->dismissing = true;
            notes->keyAtDismissal =
                UserDefaults::standardUserDefaults().objectForKey(acceptedTermsKey);
        }
        Terms::viewWillDisappear(animated);
    }
};

// Gives the screen a server, a window and an empty root controller to be presented from. A test
// adds its own answer for /terms before it calls present(), because loading starts with the
// presentation.
class TermsScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Both resets come before the screen exists, so neither configuration nor an acceptance
        // left by an earlier test can reach it.
        QVRSettingsManager::resetForTesting();
        UserDefaults::standardUserDefaults().removeObjectForKey(Terms::acceptedTermsKey);
        TestSettings::useServiceHost(server.baseURL());
        server.on("/urls.json",
                  Response::json(QStringLiteral(R"({"termsConditionsURL":"%1/terms"})")
                                     .arg(server.baseURL())
                                     .toUtf8()));
        server.on("/terms.css", Response::text(termsStyle));
        root = new ViewController;
        window.resize(1024, 768);
        window.setRootViewController(root);
        window.show();
    }

    void TearDown() override {
        QVRSettingsManager::resetForTesting();
        UserDefaults::standardUserDefaults().removeObjectForKey(Terms::acceptedTermsKey);
        BuildSettings::setCurrent(TestSettings::defaults());
        // deleteLater() takes effect when its event is delivered, and the tests run no main loop
        // that would do so. Delivering the events here frees dismissed screens while the server
        // and window members still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Presented as the storyboard's segue does.
    template <typename Screen = Terms> Screen* present() {
        // The block is set before the presentation, so even a very early dismissal would be
        // counted. The template parameter lets a test present a subclass and get it back with its
        // own type, while the helpers go on using the base pointer.
        auto* screen = new Screen;
        screen->showTermsConditionsScreen([this] { ++dismissBlockRuns; });
        root->presentViewController(screen, false);
        terms = screen;
        return screen;
    }

    // True in either end state. Accept being visible is not enough, as the web view may still be
    // loading the assembled page; refresh being visible is not enough either, as it stays on
    // screen, disabled, during a reload. Without a living screen the answer is false, so a wait
    // runs out instead of reading a freed object.
    bool settled() const {
        if (!terms)
            return false;
        const bool shown = !terms->acceptButton()->isHidden() && !terms->webView()->isLoading();
        const bool failed =
            !terms->refreshButton()->isHidden() && terms->refreshButton()->isEnabled();
        return shown || failed;
    }
    bool waitUntilSettled() {
        return waitFor([this] { return settled(); }, 10000);
    }

    // Needs a living screen. isHidden() reads the widget's own flag, whatever its parents show,
    // and touchability is read from the mouse transparency attribute, not from the enabled state.
    Looks looks() const {
        return {!terms->acceptButton()->isHidden(),
                !terms->acceptButton()->testAttribute(Qt::WA_TransparentForMouseEvents),
                !terms->refreshButton()->isHidden(), terms->refreshButton()->isEnabled(),
                !terms->statusView()->isHidden()};
    }

    // Plain text has tags removed and entities resolved, so tests compare with "Terms &
    // Conditions" and not with markup.
    QString shownText() const { return terms->webView()->textBrowser()->toPlainText(); }
    QString statusMessage() const { return terms->statusView()->textLabel()->text(); }

    // Refresh has to be enabled even though it is hidden: a load that ended well must not leave it
    // disabled for a later failure.
    void expectShown() {
        const Looks now = looks();
        EXPECT_TRUE(now.acceptVisible);
        EXPECT_TRUE(now.acceptTouchable);
        EXPECT_FALSE(now.refreshVisible);
        EXPECT_TRUE(now.refreshEnabled);
        EXPECT_FALSE(now.statusVisible);
        EXPECT_FALSE(terms->activityIndicator()->isAnimating());
    }
    // Leaves out whether accept is touchable, since it is hidden, and the status message, which
    // depends on the error and is checked by the caller.
    void expectFailed() {
        const Looks now = looks();
        EXPECT_FALSE(now.acceptVisible);
        EXPECT_TRUE(now.refreshVisible);
        EXPECT_TRUE(now.refreshEnabled);
        EXPECT_TRUE(now.statusVisible);
        EXPECT_EQ(terms->statusView()->titleLabel()->text(),
                  LocalizedString(QStringLiteral("content_loading_failed")));
        EXPECT_FALSE(terms->activityIndicator()->isAnimating());
    }

    // Declared before the window and so destroyed after it: whatever the window still holds goes
    // while the server is there.
    FixtureServer server;
    Window window;
    ViewController* root = nullptr;
    // Turns null by itself when the screen is deleted, which settled() relies on.
    QPointer<Terms> terms;
    // Counts runs of the block given in present(), so a test can tell one run from two.
    int dismissBlockRuns = 0;
};

} // namespace

// Pins the selection rules: stylesheet links of the head come first, then the blocks, with nothing
// between them, and the class and rel values must match exactly, including case and spaces. A
// nested block appears twice, once inside its outer block and once as a match of its own. Finding
// nothing gives an empty page without an error.
TEST(TermsPage, AssemblyKeepsTheStylesheetLinksOfTheHeadAndTheContentBlocks) {
    const struct {
        const char* name;
        const char* page;
        const char* assembled;
    } cases[] = {
        {"links and blocks in document order",
         R"(<html><head><link rel="stylesheet" href="a.css"><link rel="icon" href="i.png">
            <link rel="stylesheet" href="b.css"></head><body>
            <div class="cfct-module kzo-html">one</div><p>frame</p>
            <div class="cfct-module kzo-html">two</div></body></html>)",
         R"(<link rel="stylesheet" href="a.css"><link rel="stylesheet" href="b.css">)"
         R"(<div class="cfct-module kzo-html">one</div><div class="cfct-module kzo-html">two</div>)"},
        {"no matching block: the stylesheets only",
         R"(<html><head><link rel="stylesheet" href="a.css"></head><body><div>x</div></body></html>)",
         R"(<link rel="stylesheet" href="a.css">)"},
        {"an error page of the host", "<html><body><h1>404 Not Found</h1></body></html>", ""},
        {"a nested block twice",
         R"(<body><div class="cfct-module kzo-html">outer<div class="cfct-module kzo-html">inner</div></div></body>)",
         R"(<div class="cfct-module kzo-html">outer<div class="cfct-module kzo-html">inner</div></div>)"
         R"(<div class="cfct-module kzo-html">inner</div>)"},
        {"a further class or other case does not match",
         R"(<body><div class="cfct-module kzo-html highlighted">a</div><div class="CFCT-module kzo-html">b</div>
            <div class=" cfct-module kzo-html">c</div></body>)",
         ""},
        {"rel in other case, with a further word, or outside the head",
         R"(<html><head><link rel="Stylesheet" href="a.css"><link rel="stylesheet alternate" href="b.css">
            </head><body><link rel="stylesheet" href="c.css"></body></html>)",
         ""},
        {"&amp; everywhere, attributes too",
         R"(<body><div class="cfct-module kzo-html"><a href="/x?a=1&amp;b=2" title="T &amp; C">T &amp; C</a></div></body>)",
         R"(<div class="cfct-module kzo-html"><a href="/x?a=1&b=2" title="T & C">T & C</a></div>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with an error already set, so the check below proves that success clears it and
        // does not merely leave it alone.
        Error error(QStringLiteral("stale"), 5);
        // Qt compares a null and an empty string as equal, so the cases expecting "" accept
        // either.
        EXPECT_EQ(Terms::assembledPage(QString::fromUtf8(c.page), &error),
                  QString::fromUtf8(c.assembled));
        EXPECT_TRUE(error.isNull());
    }
    // No input at all is an error, unlike input without matches. Null and empty strings are
    // treated alike, and the result has to be null, which is stricter than empty.
    for (const QString& nothing : {QString(), QStringLiteral("")}) {
        Error error;
        EXPECT_TRUE(Terms::assembledPage(nothing, &error).isNull());
        EXPECT_EQ(error.domain(), QStringLiteral("HTMLParserdomain"));
        EXPECT_EQ(error.code(), 1);
    }
}

TEST(TermsPage, TheCredentialAnswersOnlyTheFirstBasicChallengeOfTheTermsHost) {
    const auto space = [](const char* protocol, const char* host, int port, const char* method) {
        URLProtectionSpace s;
        s.protocol = QString::fromLatin1(protocol);
        s.host = QString::fromLatin1(host);
        s.port = port;
        s.authenticationMethod = QString::fromLatin1(method);
        return s;
    };
    const struct {
        const char* name;
        const char* termsURL;
        URLProtectionSpace space;
        // How often the credential was refused before. One refusal is enough to stop, or a host
        // that keeps answering 401 would be sent the same credential again and again.
        int failures;
        bool answers;
    } cases[] = {
        {"the terms host", "https://terms.example/page",
         space("https", "terms.example", 443, "Basic"), 0, true},
        {"host in other case", "https://terms.example/page",
         space("https", "Terms.Example", 443, "Basic"), 0, true},
        {"a port of its own", "http://127.0.0.1:8642/terms",
         space("http", "127.0.0.1", 8642, "Basic"), 0, true},
        {"refused before", "https://terms.example/page",
         space("https", "terms.example", 443, "Basic"), 1, false},
        {"another method", "https://terms.example/page",
         space("https", "terms.example", 443, "Digest"), 0, false},
        {"another scheme", "https://terms.example/page",
         space("http", "terms.example", 80, "Basic"), 0, false},
        {"another host", "https://terms.example/page",
         space("https", "elsewhere.example", 443, "Basic"), 0, false},
        {"another port", "https://terms.example/page",
         space("https", "terms.example", 8443, "Basic"), 0, false},
        {"no terms address", "", space("https", "", 443, "Basic"), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case has an empty host on both sides: an unknown terms address must not count
        // as a match just because two empty strings are equal.
        const URLAuthenticationChallenge challenge(c.space, c.failures);
        EXPECT_EQ(Terms::mayAnswerChallenge(challenge, QUrl(QString::fromLatin1(c.termsURL))),
                  c.answers);
    }
}

// Error text can hold characters that mean something in HTML. Angle brackets and the ampersand
// have to arrive as entities, while single quotes stay as they are.
TEST(TermsPage, TheErrorPageEscapesTheErrorText) {
    const Error error(QStringLiteral("d"), 1,
                      {{NSLocalizedDescriptionKey, QStringLiteral("<script>x()</script> & 'y'")}});
    const QString page = Terms::errorPageHTML(error);
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;script&gt;x()&lt;/script&gt; &amp; 'y'")))
        << page.toStdString();
    // The page's own markup must remain unescaped, so the escaping applies to the description and
    // not to the finished page.
    EXPECT_TRUE(page.startsWith(
        QStringLiteral("<html><center><font size=+5 color='red'>An error occurred:<br>")));
}

// Reads the screen straight after present(), without waiting, to catch the state before the page
// has arrived: spinner running, accept not touchable, no status view.
TEST_F(TermsScreen, SetUpAtViewLoad) {
    server.on("/terms", Response::text(termsPage(server.baseURL())));
    Terms* screen = present();
    EXPECT_EQ(screen->screenName(), QStringLiteral("T&C Screen"));
    EXPECT_EQ(screen->acceptButton()->title(), LocalizedString(QStringLiteral("accept")));
    EXPECT_EQ(screen->refreshButton()->title(), LocalizedString(QStringLiteral("refresh")));
    EXPECT_TRUE(screen->acceptButton()->testAttribute(Qt::WA_TransparentForMouseEvents))
        << "not touchable before the page has loaded";
    EXPECT_EQ(screen->webView()->delegate(), screen);
    EXPECT_TRUE(screen->activityIndicator()->isAnimating());
    EXPECT_TRUE(screen->statusView()->isHidden());
}

// Runs one screen per row through the server's answers and checks the end state together with the
// number of requests that carried the credential. In "credential refused" the first 401 is
// answered with it and the second is not, which makes one such request and a failed screen.
TEST_F(TermsScreen, StatesOfTheLoadByTheHostsAnswers) {
    Response cut = Response::text(termsPage(server.baseURL()));
    // Ends the body after 40 bytes, well short of the full page, so the load breaks off after a
    // good status line.
    cut.cutBodyAfter = 40;
    Response closed;
    closed.closeAtOnce = true;
    const struct {
        const char* name;
        // Handed out in order, one for each request to /terms.
        QList<Response> answers;
        bool shown;
        // Requests with an Authorization header, not requests in total.
        int credentialsSent;
    } cases[] = {
        {"page", {Response::text(termsPage(server.baseURL()))}, true, 0},
        {"challenge, then the page",
         {refusal(), Response::text(termsPage(server.baseURL()))},
         true,
         1},
        {"credential refused", {refusal(), refusal()}, false, 1},
        {"not found", {Response::text("<html><body>Not found</body></html>", 404)}, false, 0},
        {"server error", {Response::text("<html><body>Oops</body></html>", 500)}, false, 0},
        {"connection cut in the body", {cut}, false, 0},
        {"connection closed", {closed}, false, 0},
        {"empty page", {Response::text("")}, false, 0},
        {"not UTF-8",
         {Response::text("<div class=\"cfct-module kzo-html\">\xff\xfe</div>")},
         false,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row left, since the counts below are for this row alone.
        server.clearRequests();
        for (const Response& answer : c.answers)
            server.enqueue(QStringLiteral("/terms"), answer);
        present();
        ASSERT_TRUE(waitUntilSettled());
        // Gives a late state change or a surplus request the chance to show up before the checks.
        spinEventLoop(20);
        if (c.shown) {
            expectShown();
            EXPECT_TRUE(shownText().contains(QStringLiteral("Terms & Conditions")));
            EXPECT_TRUE(shownText().contains(QStringLiteral("Your account")));
            EXPECT_FALSE(shownText().contains(QStringLiteral("Menu"))) << "the site frame is gone";
        } else {
            expectFailed();
            EXPECT_EQ(statusMessage(), QString()) << "no message of its own for these errors";
        }
        const QList<FixtureServer::Request> requests = server.requestsTo(QStringLiteral("/terms"));
        // Stops the test here if nothing was requested, because first() must not be called on an
        // empty list.
        ASSERT_FALSE(requests.isEmpty());
        EXPECT_FALSE(requests.first().hasHeader("Authorization")) << "only when asked for";
        int sent = 0;
        for (const FixtureServer::Request& request : requests) {
            if (!request.hasHeader("Authorization"))
                continue;
            ++sent;
            EXPECT_EQ(request.header("Authorization"), expectedAuthorization());
        }
        EXPECT_EQ(sent, c.credentialsSent);
        // The root has to be free of this screen before the next row presents another, and the
        // deferred delete has to be delivered for it to go.
        root->dismissViewController(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The terms address comes from the configuration, so a 503 for /urls.json leaves nothing to load.
// The screen still has to end in the failed state with a message, and no request for the page may
// go out.
TEST_F(TermsScreen, WithoutAConfigurationThePageFailsAsAnAddressThatIsNone) {
    server.on("/urls.json", Response::text("busy", 503));
    present();
    ASSERT_TRUE(waitUntilSettled());
    expectFailed();
    EXPECT_EQ(statusMessage(), LocalizedString(QStringLiteral("not_connected_to_internet")));
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/terms")).isEmpty());
}

TEST_F(TermsScreen, RefreshLoadsAnewFromAnEmptyBuffer) {
    // The first load gets bytes that do not decode; without a fresh buffer the second one's
    // would be read behind them and fail too.
    server.enqueue(QStringLiteral("/terms"), Response::text("\xff\xfe not text"));
    // The queued answer serves the first request and this standing one the requests after it, so
    // the refresh gets a good page.
    server.on(QStringLiteral("/terms"), Response::text(termsPage(server.baseURL())));
    Terms* screen = present();
    ASSERT_TRUE(waitUntilSettled());
    expectFailed();

    // The disabled state is checked right after the click, before any answer can arrive, so the
    // button has to be disabled within the click itself.
    QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->refreshButton()->isEnabled()) << "disabled while it loads";
    // Waits for accept in particular, because waitUntilSettled() would also be content with a
    // second failure.
    ASSERT_TRUE(waitFor([&] { return !screen->acceptButton()->isHidden(); }, 10000));
    expectShown();
    // Equality with one page proves that the bytes of the first answer are gone, which a mere
    // search for its text would not.
    EXPECT_EQ(screen->responseData(), termsPage(server.baseURL()));
}

TEST_F(TermsScreen, RefreshWhenTheGateFailsOnlyEnablesTheButtonAgain) {
    server.on("/urls.json", Response::text("busy", 503));
    Terms* screen = present();
    ASSERT_TRUE(waitUntilSettled());
    // Taken as a starting point, so the test does not depend on how many configuration requests
    // the first load made. If it was 1, it has to be 2 after the reload.
    const int configRequests = int(server.requestsTo(QStringLiteral("/urls.json")).size());

    screen->reloadData();
    EXPECT_FALSE(screen->refreshButton()->isEnabled());
    // The failed screen looks the same before and after, so the button becoming enabled again is
    // the sign that the reload has ended.
    ASSERT_TRUE(waitFor([&] { return screen->refreshButton()->isEnabled(); }, 10000));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/urls.json")).size(), configRequests + 1);
    expectFailed();
    EXPECT_EQ(statusMessage(), LocalizedString(QStringLiteral("not_connected_to_internet")))
        << "the earlier error stays; the gate's is not shown";
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/terms")).isEmpty());
}

// A tapped link never loads inside the screen, whatever its scheme; web and mail addresses go to
// the system and other schemes nowhere. Loads that are not taps pass through.
TEST_F(TermsScreen, ATappedLinkOpensOutsideOnlyForWebAndMailAddresses) {
    server.on("/terms", Response::text(termsPage(server.baseURL())));
    Terms* screen = present();
    ASSERT_TRUE(waitUntilSettled());
    // Created before the tap, so that the address is noted from the first one opened.
    OpenedURLs opened;
    ASSERT_TRUE(tapFirstLink(*screen->webView()));
    spinEventLoop(30);
    EXPECT_EQ(opened.urls(), QList<QUrl>{QUrl("https://example.com/privacy?a=1&b=2")});
    expectShown();
    EXPECT_TRUE(shownText().contains(QStringLiteral("Terms & Conditions"))) << "the terms stay";

    const struct {
        const char* url;
        WebViewNavigationType type;
        bool allowed;
        bool opens;
    } cases[] = {
        {"mailto:support@example.com", WebViewNavigationType::LinkClicked, false, true},
        {"http://example.com/", WebViewNavigationType::LinkClicked, false, true},
        {"javascript:alert(1)", WebViewNavigationType::LinkClicked, false, false},
        {"file:///etc/passwd", WebViewNavigationType::LinkClicked, false, false},
        {"qvr://somewhere", WebViewNavigationType::LinkClicked, false, false},
        {"about:blank", WebViewNavigationType::Other, true, false},
        {"http://example.com/", WebViewNavigationType::Reload, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Emptied for each row, so the size below is 0 or 1 for this address alone.
        opened.clear();
        URLRequest request;
        request.url = QUrl(QString::fromLatin1(c.url));
        EXPECT_EQ(screen->shouldStartLoadWithRequest(*screen->webView(), request, c.type),
                  c.allowed);
        EXPECT_EQ(opened.urls().size(), c.opens ? 1 : 0);
    }
}

TEST_F(TermsScreen, AWebViewFailureShowsTheErrorPageThenTheTermsCanBeAccepted) {
    server.on("/terms", Response::text(termsPage(server.baseURL())));
    Terms* screen = present();
    ASSERT_TRUE(waitUntilSettled());
    const Error error(NSURLErrorDomain, NSURLErrorTimedOut,
                      {{NSLocalizedDescriptionKey, QStringLiteral("Timed <out> & gone")}});
    // Calls the delegate method directly, as if the web view had reported the failure, after the
    // terms were already shown.
    screen->didFailLoadWithError(*screen->webView(), error);
    // The text is waited for first: isLoading() alone could be false from the finished terms page
    // before the error page has begun.
    ASSERT_TRUE(waitFor([&] { return shownText().contains(QStringLiteral("An error occurred")); }));
    ASSERT_TRUE(waitFor([&] { return !screen->webView()->isLoading(); }));
    // The angle brackets show up as characters, so the description was escaped on its way into the
    // page and not taken for a tag.
    EXPECT_TRUE(shownText().contains(QStringLiteral("Timed <out> & gone")));
    expectShown();
}

TEST_F(TermsScreen, AcceptingStoresTheKeyBeforeTheDismissalAndRunsTheBlockOnceAfterIt) {
    server.on("/terms", Response::text(termsPage(server.baseURL())));
    auto* screen = present<ProbedTerms>();
    DismissalNotes notes;
    // Setting the notes after the presentation is early enough, since they are used on
    // disappearing.
    screen->notes = &notes;
    bool goneAtBlock = false;
    // Replaces the block set by present(), so it has to count for itself. If both blocks ran, the
    // count would be 2 and the test would fail.
    screen->showTermsConditionsScreen([&] {
        ++dismissBlockRuns;
        goneAtBlock = notes.dismissing && root->presentedViewController() == nullptr;
    });
    ASSERT_TRUE(waitUntilSettled());
    QTest::mouseClick(screen->acceptButton(), Qt::LeftButton);
    // Checked without spinning the event loop: the key must be stored by the time the click
    // returns.
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey(Terms::acceptedTermsKey));
    // A second tap while the first dismissal may still be under way. The short spin further down
    // gives a second run of the block time to happen.
    screen->acceptButtonTapped();
    ASSERT_TRUE(waitFor([&] { return dismissBlockRuns > 0; }));
    spinEventLoop(30);
    EXPECT_EQ(dismissBlockRuns, 1) << "a second tap runs nothing";
    EXPECT_TRUE(goneAtBlock) << "the block runs once the screen has gone";
    EXPECT_TRUE(notes.keyAtDismissal.toBool()) << "stored before the dismissal began";
}

TEST_F(TermsScreen, TheKeyboardReachesTheAcceptButtonFromThePage) {
    server.on("/terms", Response::text(termsPage(server.baseURL())));
    Terms* screen = present();
    ASSERT_TRUE(waitUntilSettled());
    // Qt gives keyboard focus to widgets of the active window, so hasFocus() would stay false
    // without this.
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(screen->webView()->accessibleName(), LocalizedString(QStringLiteral("terms_title")));
    EXPECT_EQ(screen->acceptButton()->accessibleName(), LocalizedString(QStringLiteral("accept")));
    screen->webView()->setFocus(Qt::TabFocusReason);
    // The page or a link in it may take some of the tab stops, so the exact number is left open.
    // The limit of 6 ends the loop if focus never reaches the button.
    for (int presses = 0; presses < 6 && !screen->acceptButton()->hasFocus(); ++presses)
        QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(screen->acceptButton()->hasFocus());
    QTest::keyClick(screen->acceptButton(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return dismissBlockRuns == 1; }));
}

TEST_F(TermsScreen, ScreenshotsShownAndFailedInBothOrientations) {
    server.on("/terms", Response::text(termsPage(server.baseURL())));
    present();
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_FALSE(Screenshot::save(window, QStringLiteral("terms/terms-shown-landscape")).isEmpty());
    // Swaps width and height to get the portrait layout, and the spin lets it take effect before
    // the picture.
    window.resize(768, 1024);
    spinEventLoop(20);
    EXPECT_FALSE(Screenshot::save(window, QStringLiteral("terms/terms-shown-portrait")).isEmpty());
    root->dismissViewController(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Replaces the standing answer for the path. The first screen has to be gone by now, because
    // the root presents the second one.
    server.on("/terms", Response::text("busy", 503));
    // Presented while the window is still 768 by 1024, which is why the failed pictures start with
    // portrait.
    present();
    ASSERT_TRUE(waitUntilSettled());
    expectFailed();
    EXPECT_FALSE(Screenshot::save(window, QStringLiteral("terms/terms-failed-portrait")).isEmpty());
    window.resize(1024, 768);
    spinEventLoop(20);
    EXPECT_FALSE(
        Screenshot::save(window, QStringLiteral("terms/terms-failed-landscape")).isEmpty());
}
