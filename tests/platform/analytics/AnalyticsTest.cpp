/*
 * Follows analytics hits from tracker to collector, and crash reports from a dying process to the
 * next start. Hits queue up in the shared Analytics object and go out as one JSON post when the
 * dispatch interval has passed; a manual clock drives that interval, while a local fixture server
 * records the real requests. Crash reports travel through files on disk, which is how they outlive
 * the process that wrote them.
 */
#include "platform/analytics/AnalyticsScreen.h"
#include "platform/analytics/AnalyticsTracker.h"
#include "platform/analytics/CrashReporter.h"
#include "platform/analytics/HitBuilder.h"
#include "platform/ui/Window.h"

#include "tests/support/FixtureServer.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Wait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>

#include <gtest/gtest.h>

namespace {

// Analytics is a process-wide singleton, so its trackers, queue and settings would leak between
// tests. Resetting on both sides protects each test from earlier ones and later tests from this
// one.
struct AnalyticsTest : ::testing::Test {
    void SetUp() override { Analytics::sharedInstance().resetForTesting(); }
    void TearDown() override { Analytics::sharedInstance().resetForTesting(); }
};

// A body that is not a JSON object yields an empty array, so callers must check the size before
// they index into it.
QJsonArray hitsOf(const FixtureServer::Request& request) {
    return QJsonDocument::fromJson(request.body).object().value("hits").toArray();
}

} // namespace

TEST_F(AnalyticsTest, HitsAreBatchedIntoOnePostPerInterval) {
    FixtureServer collector;
    collector.on("/collect", FixtureServer::Response::json("{}"));
    ManualTimeSource time(1000);
    Analytics& analytics = Analytics::sharedInstance();
    analytics.setCollectorURL(collector.baseURL() + "/collect");
    analytics.setDispatchInterval(120);
    AnalyticsTracker* tracker = analytics.trackerWithTrackingId("UA-1");
    // The first tracker made becomes the default, and making a second one does not displace it.
    EXPECT_EQ(analytics.defaultTracker(), tracker);
    EXPECT_EQ(analytics.trackerWithTrackingId("UA-2") == tracker, false);
    EXPECT_EQ(analytics.defaultTracker(), tracker);

    AnalyticsScreen screen;
    screen.setScreenName("Home Screen");
    screen.sendScreenView();
    tracker->send(HitBuilder::createEventWithCategory("VideoPlayer", "VideoStarted", "EpisodeID:1",
                                                      std::nullopt)
                      .build());
    tracker->send(HitBuilder::createExceptionWithDescription("ChannelID:7", false).build());

    // At 119 of 120 seconds nothing may be sent. The event loop still gets 30 ms, so that a
    // premature post would have time to reach the server and be counted.
    time.advance(119);
    spinEventLoop(30);
    EXPECT_EQ(collector.requestCount(), 0);
    time.advance(1);
    ASSERT_TRUE(waitFor([&] { return collector.requestCount() == 1; }));
    // The three hits arrive in the order they were sent, whether they came from the screen or
    // straight from the tracker.
    const QJsonArray hits = hitsOf(collector.requests()[0]);
    ASSERT_EQ(hits.size(), 3);
    EXPECT_EQ(hits[0]["t"].toString(), "screenview");
    EXPECT_EQ(hits[0]["cd"].toString(), "Home Screen");
    EXPECT_EQ(hits[0]["tid"].toString(), "UA-1");
    EXPECT_EQ(hits[1]["t"].toString(), "event");
    EXPECT_EQ(hits[1]["ec"].toString(), "VideoPlayer");
    EXPECT_EQ(hits[1]["ea"].toString(), "VideoStarted");
    EXPECT_EQ(hits[1]["el"].toString(), "EpisodeID:1");
    EXPECT_EQ(hits[2]["t"].toString(), "exception");
    EXPECT_EQ(hits[2]["exd"].toString(), "ChannelID:7");
    EXPECT_TRUE(analytics.pendingHits().isEmpty());

    // Nothing queued: nothing sent at the next interval.
    time.advance(120);
    spinEventLoop(30);
    EXPECT_EQ(collector.requestCount(), 1);
}

TEST_F(AnalyticsTest, AScreenSendsAScreenViewEachTimeItAppears) {
    ManualTimeSource time(0);
    Analytics& analytics = Analytics::sharedInstance();
    // A collector must be set or hits are not queued at all. This one is never contacted, because
    // the manual clock does not move and the interval never ends.
    analytics.setCollectorURL(QStringLiteral("http://127.0.0.1:9/collect"));
    analytics.setDispatchInterval(120);
    analytics.trackerWithTrackingId("UA-1");

    auto* screen = new AnalyticsScreen;
    Window window;
    window.setRootViewController(screen);
    window.show();
    EXPECT_TRUE(analytics.pendingHits().isEmpty()) << "no name, no screen view";
    window.hide();

    screen->setScreenName("Live Screen");
    window.show();
    window.hide();
    window.show();
    const QVariantList hits = analytics.pendingHits();
    // Two shows after the name was set give two hits; hiding adds none, and the earlier nameless
    // show is not made up for.
    ASSERT_EQ(hits.size(), 2);
    for (const QVariant& hit : hits) {
        EXPECT_EQ(hit.toMap().value("t").toString(), "screenview");
        EXPECT_EQ(hit.toMap().value("cd").toString(), "Live Screen");
    }
}

TEST_F(AnalyticsTest, AFailedBatchIsSentAgainNextTime) {
    FixtureServer collector;
    // The first post is answered with 503 and the one after it with the standing success reply.
    collector.enqueue("/collect", FixtureServer::Response::text("busy", 503));
    collector.on("/collect", FixtureServer::Response::json("{}"));
    ManualTimeSource time(0);
    Analytics& analytics = Analytics::sharedInstance();
    analytics.setCollectorURL(collector.baseURL() + "/collect");
    analytics.setDispatchInterval(120);
    analytics.trackerWithTrackingId("UA-1")->send(HitBuilder::createScreenView().build());
    time.advance(120);
    ASSERT_TRUE(waitFor([&] { return collector.requestCount() == 1; }));
    // The failed hit returns to the queue only once the reply has been handled. Moving the clock
    // before that would let the next interval find an empty queue and send nothing.
    ASSERT_TRUE(waitFor([&] { return analytics.pendingHits().size() == 1; }));
    time.advance(120);
    ASSERT_TRUE(waitFor([&] { return collector.requestCount() == 2; }));
    EXPECT_EQ(hitsOf(collector.requests()[1]).size(), 1);
}

TEST_F(AnalyticsTest, WithoutACollectorNothingIsQueuedOrSent) {
    ManualTimeSource time(0);
    Analytics& analytics = Analytics::sharedInstance();
    analytics.setCollectorURL(QString());
    analytics.setDispatchInterval(120);
    analytics.trackerWithTrackingId("UA-1")->send(HitBuilder::createScreenView().build());
    EXPECT_TRUE(analytics.pendingHits().isEmpty());
}

TEST(CrashReporter, AFatalSignalLeavesAReportThatTheNextStartSends) {
    // Reports left on disk by an earlier run would break the count of exactly one below.
    for (const QString& old : CrashReporter::pendingReports())
        QFile::remove(old);
    const QString key = "0123456789abcdef0123456789abcdef01234567";
    // EXPECT_EXIT runs the block in a child process, so the signal kills only the child. The
    // reporter in this process has not been started by this test yet, and the report file is all
    // that passes between the two.
    EXPECT_EXIT(
        {
            CrashReporter& reporter = CrashReporter::sharedReporter();
            reporter.setCollectorURL(QString());
            reporter.startWithAPIKey(key);
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    const QStringList reports = CrashReporter::pendingReports();
    ASSERT_EQ(reports.size(), 1);
    QFile file(reports[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray report = file.readAll();
    file.close();
    EXPECT_TRUE(report.contains("signal: 11"));
    EXPECT_TRUE(report.contains("backtrace:"));
    // The key must not be written to disk; it travels only in the request header checked below.
    EXPECT_FALSE(report.contains(key.toUtf8()));

    FixtureServer collector;
    collector.on("/crash", FixtureServer::Response::json("{}"));
    CrashReporter& reporter = CrashReporter::sharedReporter();
    reporter.setCollectorURL(collector.baseURL() + "/crash");
    reporter.startWithAPIKey(key);
    // The report file disappears once it has been sent, which is why its bytes were read
    // beforehand for the comparison with the request body.
    ASSERT_TRUE(waitFor([&] { return CrashReporter::pendingReports().isEmpty(); }));
    ASSERT_EQ(collector.requestCount(), 1);
    EXPECT_EQ(collector.requests()[0].header("X-Crash-Reporter-Key"), key.toUtf8());
    EXPECT_EQ(collector.requests()[0].body, report);
}
