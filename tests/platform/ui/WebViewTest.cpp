/*
 * Loads HTML strings into a WebView and checks what it reports, fetches and shows. A Recorder acts
 * as the delegate, logging the callbacks as short words and deciding whether a load may go ahead,
 * while a FixtureServer supplies stylesheets, pictures and linked pages and remembers the
 * requests. Loading goes on in the event loop, so the tests wait for a finish or a failure before
 * they look at the page. The log is cleared between loads, because an old entry would end the next
 * wait at once.
 */
#include "platform/ui/WebView.h"

#include "tests/support/FixtureServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestImages.h"
#include "tests/support/Wait.h"
#include "tests/support/WebViewTaps.h"

#include <QImage>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using Response = FixtureServer::Response;

// Notes every call of the web view, and answers as told.
class Recorder : public WebViewDelegate {
public:
    // Tapped links and other loads are answered separately, so a test can refuse one kind and
    // still let the other through.
    bool allowLinks = true;
    bool allowOther = true;
    QStringList log;
    QList<QUrl> linkURLs;
    Error error;

    bool shouldStartLoadWithRequest(WebView&, const URLRequest& request,
                                    WebViewNavigationType type) override {
        // A tapped link is logged as "link" and not as "load", so the log of a followed link
        // starts with a different word from that of a string load.
        if (type == WebViewNavigationType::LinkClicked) {
            log << QStringLiteral("link");
            linkURLs << request.url;
            return allowLinks;
        }
        log << QStringLiteral("load");
        return allowOther;
    }
    void webViewDidStartLoad(WebView&) override { log << QStringLiteral("start"); }
    void webViewDidFinishLoad(WebView&) override { log << QStringLiteral("finish"); }
    void didFailLoadWithError(WebView&, const Error& failure) override {
        log << QStringLiteral("fail");
        error = failure;
    }

    // Looks at the whole log, so entries left from an earlier load count as well; clear it before
    // waiting for a new one.
    bool ended() const { return log.contains("finish") || log.contains("fail"); }
};

class WebViews : public ::testing::Test {
protected:
    void SetUp() override {
        web.setDelegate(&recorder);
        web.resize(600, 400);
        web.show();
    }

    // The path has to bring its leading slash, as it is simply appended to the server's address.
    QString address(const QString& path) const { return server.baseURL() + path; }
    QString shownText() const { return web.textBrowser()->toPlainText().trimmed(); }

    // True means that the load ended, not that it succeeded, since a failure ends it too. Tests
    // that care about the outcome check the log afterwards.
    bool loadAndWait(const QString& html, const QUrl& base = {}) {
        recorder.log.clear();
        web.loadHTMLString(html, base);
        return waitFor([this] { return recorder.ended(); });
    }

    // The foreground of the text's first character as laid out.
    QColor colorOfText(const QString& text) const {
        QTextDocument* document = web.textBrowser()->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // Only the first fragment of the matching block is read, so text further along in a
            // paragraph would report the colour of the paragraph's beginning.
            if (block.text().contains(text))
                return block.begin().fragment().charFormat().foreground().color();
        }
        // An invalid colour for text that is not found, which equals no real colour in a
        // comparison.
        return {};
    }

    // Members are destroyed in reverse order: the web view goes first, while its delegate and the
    // server still exist. Moving web above them would break that.
    FixtureServer server;
    Recorder recorder;
    WebView web;
};

} // namespace

TEST_F(WebViews, ReportsStartThenFinishFromTheEventLoopAndRunsNoScript) {
    web.loadHTMLString(QStringLiteral("<p>Hello</p><script>document.write('injected')</script>"),
                       QUrl());
    // The delegate is asked for permission inside the call, but start and finish wait for the
    // event loop. A caller can thus finish its own work before the first of them arrives.
    EXPECT_EQ(recorder.log, QStringList{"load"}) << "nothing reported inside the call";
    EXPECT_TRUE(web.isLoading());
    ASSERT_TRUE(waitFor([this] { return recorder.ended(); }));
    EXPECT_EQ(recorder.log, (QStringList{"load", "start", "finish"}));
    EXPECT_FALSE(web.isLoading());
    // The exact match also shows that the script neither ran nor had its source displayed as text.
    EXPECT_EQ(shownText(), QStringLiteral("Hello"));
}

TEST_F(WebViews, ADelegateThatRefusesTheLoadLeavesThePage) {
    ASSERT_TRUE(loadAndWait(QStringLiteral("<p>first</p>")));
    recorder.log.clear();
    recorder.allowOther = false;
    web.loadHTMLString(QStringLiteral("<p>second</p>"), QUrl());
    // Nothing is expected to happen, so there is no event to wait for; the loop runs briefly to
    // let a wrongly queued load show itself.
    spinEventLoop(30);
    EXPECT_EQ(recorder.log, QStringList{"load"});
    EXPECT_EQ(shownText(), QStringLiteral("first"));
}

TEST_F(WebViews, StylesheetsAndPicturesOfWebAddressesComeThroughTheClient) {
    server.on("/style.css", Response::text("p.lead { color: #ff0000; }"));
    server.on("/other.css", Response::text("p.lead { color: #00ff00; }"));
    server.on("/pic.png", Response::text(TestImages::png(Qt::blue, {4, 3})));
    // The rel values test the matching: "Stylesheet" counts despite its capital, while the entity
    // &#9; is a tab, which separates "alternate" from "stylesheet" just as a space would. If the
    // alternate sheet were applied, the text would turn green.
    const QString page = QStringLiteral(R"(
        <link rel="Stylesheet" href="%1/style.css"><link rel="icon" href="%1/icon.png">
        <link rel="alternate&#9;stylesheet" href="%1/other.css">
        <p class="lead">Red</p><p><img src="%1/pic.png"><img src="pic.png">
        <img src="file:///etc/hostname"><img src="qrc:/images/qvr.svg"></p>)")
                             .arg(server.baseURL());
    ASSERT_TRUE(loadAndWait(page));
    EXPECT_EQ(recorder.log, (QStringList{"load", "start", "finish"}));
    QStringList fetched;
    // Addresses without a prepared answer, such as the icon, would be listed here as well if the
    // view asked for them.
    for (const FixtureServer::Request& request : server.requests())
        fetched << request.path;
    EXPECT_EQ(fetched, (QStringList{"/style.css", "/pic.png"}))
        << "only absolute web addresses; no icon, no alternate stylesheet, no relative address "
           "without a base URL";
    EXPECT_EQ(colorOfText("Red"), QColor(Qt::red));

    QTextDocument* document = web.textBrowser()->document();
    const QVariant picture =
        document->resource(QTextDocument::ImageResource, QUrl(address("/pic.png")));
    // The size of 4 by 3 shows that the document holds the decoded picture from the server.
    EXPECT_EQ(picture.value<QImage>().size(), QSize(4, 3));
    for (const char* local : {"file:///etc/hostname", "qrc:/images/qvr.svg"}) {
        EXPECT_FALSE(document->resource(QTextDocument::ImageResource, QUrl(local)).isValid())
            << local << ": nothing but what the page fetched";
    }
}

TEST_F(WebViews, RelativeAddressesResolveAgainstTheBaseURL) {
    server.on("/dir/pic.png", Response::text(TestImages::png(Qt::blue, {4, 3})));
    // The last part of the base path is replaced, so pic.png against /dir/page.html becomes
    // /dir/pic.png. The base itself is not fetched, which leaves a single request.
    ASSERT_TRUE(loadAndWait(QStringLiteral("<p><img src=\"pic.png\"></p>"),
                            QUrl(address("/dir/page.html"))));
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().at(0).path, QStringLiteral("/dir/pic.png"));
    EXPECT_EQ(web.baseURL(), QUrl(address("/dir/page.html")));
}

TEST_F(WebViews, MissingStylesheetsAndPicturesStillFinish) {
    // Two kinds of failure: an error status with a body, and a picture whose body breaks off after
    // 10 bytes. Neither may turn the load into a failed one.
    server.on("/style.css", Response::text("gone", 404));
    Response cut = Response::text(TestImages::png(Qt::blue, {40, 30}));
    cut.cutBodyAfter = 10;
    server.on("/pic.png", cut);
    ASSERT_TRUE(loadAndWait(QStringLiteral(R"(<link rel="stylesheet" href="%1/style.css">
        <p>Still here <img src="%1/pic.png"></p>)")
                                .arg(server.baseURL())));
    EXPECT_EQ(recorder.log, (QStringList{"load", "start", "finish"}));
    // Only the beginning is compared, as the picture's place in the paragraph can add a character
    // after the text.
    EXPECT_TRUE(shownText().startsWith(QStringLiteral("Still here")));
}

TEST_F(WebViews, ANewLoadReplacesTheRunningOne) {
    Response slow = Response::text("p { color: #ff0000; }");
    // Keeps the first page waiting for its stylesheet long enough for the second load to begin in
    // the meantime.
    slow.delayMs = 200;
    server.on("/slow.css", slow);
    web.loadHTMLString(QStringLiteral(R"(<link rel="stylesheet" href="%1/slow.css"><p>first</p>)")
                           .arg(server.baseURL()),
                       QUrl());
    // Waiting for the start makes sure that the first load is really running when it is replaced.
    ASSERT_TRUE(waitFor([this] { return recorder.log.contains("start"); }));
    web.loadHTMLString(QStringLiteral("<p>second</p>"), QUrl());
    ASSERT_TRUE(waitFor([this] { return recorder.log.contains("finish"); }));
    // Twice the stylesheet's delay of 200, so its late answer would have arrived by now. It must
    // not add a second finish or bring the first page back.
    spinEventLoop(400);
    EXPECT_EQ(recorder.log, (QStringList{"load", "start", "load", "start", "finish"}));
    EXPECT_EQ(shownText(), QStringLiteral("second"));
}

TEST_F(WebViews, ATappedLinkGoesToTheDelegateResolvedAgainstTheBase) {
    ASSERT_TRUE(loadAndWait(QStringLiteral("<p>Read <a href=\"next.html\">on</a></p>"),
                            QUrl(address("/dir/page.html"))));
    recorder.log.clear();
    // Changed only after the page is loaded; the refusal concerns the tap, which the delegate
    // hears of with the full address already worked out.
    recorder.allowLinks = false;
    ASSERT_TRUE(tapFirstLink(web));
    spinEventLoop(30);
    EXPECT_EQ(recorder.log, QStringList{"link"}) << "a refused link loads nothing";
    EXPECT_EQ(recorder.linkURLs, QList<QUrl>{QUrl(address("/dir/next.html"))});
    // The page has nothing to fetch itself, so any request would come from the refused link.
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(shownText(), QStringLiteral("Read on"));
}

TEST_F(WebViews, AnAllowedLinkLoadsInTheViewAndAFailedOneIsReported) {
    server.on("/next.html", Response::text("<p>Next page</p>"));
    ASSERT_TRUE(loadAndWait(
        QStringLiteral("<p><a href=\"%1/next.html\">next</a></p>").arg(server.baseURL())));
    recorder.log.clear();
    ASSERT_TRUE(tapFirstLink(web));
    ASSERT_TRUE(waitFor([this] { return recorder.ended(); }));
    // There is no "load" after "link": the delegate is asked once for a tapped link, and its
    // consent covers the load that follows.
    EXPECT_EQ(recorder.log, (QStringList{"link", "start", "finish"}));
    EXPECT_EQ(shownText(), QStringLiteral("Next page"));

    // No answer is prepared for this address, and the 404 checked below is what the view gets for
    // it. Unlike a missing stylesheet, a missing page fails the load.
    ASSERT_TRUE(loadAndWait(
        QStringLiteral("<p><a href=\"%1/missing.html\">gone</a></p>").arg(server.baseURL())));
    recorder.log.clear();
    ASSERT_TRUE(tapFirstLink(web));
    ASSERT_TRUE(waitFor([this] { return recorder.ended(); }));
    EXPECT_EQ(recorder.log, (QStringList{"link", "start", "fail"}));
    EXPECT_EQ(recorder.error.userInfo().value(HTTPResponseStatusCodeKey).toInt(), 404);
    EXPECT_EQ(shownText(), QStringLiteral("gone")) << "the page stays";
}
