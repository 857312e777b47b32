/*
 * Drives the live channel screen and its cells from outside, with a fixture server for the channel
 * list and guides and a clock that moves by hand. The first two tests work on bare cells and need
 * neither. The rest share the Live fixture, whose server handler reads the guide, failing and slow
 * lists at request time, so a test steers the next answer by editing them. showAndLoad() has to
 * come before cell() or any other use of the screen, since it creates it. After that, tests move
 * the clock, wait for the counter to reach zero and compare cell texts, the cache and the number
 * of guide requests.
 */
#include "screens/live/QVRLiveViewController.h"
#include "screens/live/QVRLiveView.h"

#include "platform/foundation/LocalizedString.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "screens/views/QVRErrorView.h"
#include "screens/views/QVRRefreshOverlayView.h"

#include "tests/core/CatalogueFixture.h"
#include "tests/screens/PlayFlow.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/PointerInput.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"

#include <QCoreApplication>

namespace {

// Seconds since the epoch that the test times are offset from. It is a whole number, so nothing is
// lost when iso() writes times without fractions.
constexpr double kNow = 1'700'000'000.0;

// Builds an entry in memory, without the service. An absent time leaves its setter uncalled, which
// is how the "no stop" case gets an entry without an end. Times come in seconds and Qt wants
// milliseconds, hence the factor 1000.
std::shared_ptr<QVREPG> entry(std::optional<double> start, std::optional<double> stop,
                              const QString& episodeTitle = {}, const QString& programTitle = {}) {
    auto made = std::make_shared<QVREPG>();
    if (start)
        made->setStartTime(QDateTime::fromMSecsSinceEpoch(qint64(*start * 1000), Qt::UTC));
    if (stop)
        made->setStopTime(QDateTime::fromMSecsSinceEpoch(qint64(*stop * 1000), Qt::UTC));
    made->setEpisodeTitle(episodeTitle);
    made->setProgramTitle(programTitle);
    return made;
}

// With the UTC spec Qt ends the text in "Z", so the times mean the same whatever time zone the
// tests run in.
QString iso(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC).toString(Qt::ISODate);
}

// One entry in the service's JSON form. The episode carries an id but no title, so a cell showing
// it has to fall back to the programme's title.
QJsonObject guideEntry(const QString& title, double start, double stop) {
    return {{"program", QJsonObject{{"title", title}}},
            {"episode", QJsonObject{{"id", "1"}}},
            {"startTime", iso(start)},
            {"stopTime", iso(stop)}};
}

} // namespace

TEST(LiveCell, ProgressStaysWithinZeroAndOne) {
    // Progress is elapsed time over length: from -60 to +60 that is 60 / 120 = 0.5. An entry that
    // has not begun would come out below 0 and an ended one above 1, so both are held to the
    // range. Zero length and a missing stop leave nothing to divide by and give 0.
    const struct {
        const char* name;
        std::optional<double> start, stop;
        float progress;
    } cases[] = {
        {"starts in the future", kNow + 60, kNow + 120, 0},
        {"half over", kNow - 60, kNow + 60, 0.5},
        {"past its end", kNow - 120, kNow - 60, 1},
        {"zero length", kNow, kNow, 0},
        {"no stop", kNow - 60, std::nullopt, 0},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(QVRLiveView::progressOf(*entry(c.start, c.stop), kNow), c.progress)
            << c.name;
}

TEST(LiveCell, TitlesPicturesAndTheUnavailableState) {
    QVRLiveView cell;
    EXPECT_EQ(cell.titleLabel()->text(), LocalizedString(QStringLiteral("loading")));
    EXPECT_EQ(cell.shownOnLabel()->text(), LocalizedString(QStringLiteral("showing_on")));
    cell.playLive(); // no block: nothing happens

    const struct {
        const char* name;
        std::shared_ptr<QVREPG> shown;
        const char* title;
    } cases[] = {
        {"episode title first", entry(kNow - 60, kNow + 60, "Episode", "Programme"), "Episode"},
        {"else the programme's", entry(kNow - 60, kNow + 60, {}, "Programme"), "Programme"},
        {"else nothing", entry(kNow - 60, kNow + 60), ""},
        {"no entry", nullptr, ""},
    };
    // One cell goes through the cases in order, so the third also shows that an empty title
    // replaces the "Programme" left by the second.
    for (const auto& c : cases) {
        cell.showEntry(c.shown, kNow);
        EXPECT_EQ(cell.titleLabel()->text(), QString::fromUtf8(c.title)) << c.name;
        EXPECT_FALSE(cell.imageView()->image().isNull()) << c.name << ": the placeholder";
    }
    // Leaves a progress other than 0 behind, so that the fall to 0 in the unavailable state can be
    // seen.
    cell.showEntry(entry(kNow - 60, kNow + 60, "Episode"), kNow);
    EXPECT_FLOAT_EQ(cell.progressView()->progress(), 0.5f);
    const QPixmap before = cell.imageView()->image();
    cell.showUnavailable();
    EXPECT_EQ(cell.titleLabel()->text(), LocalizedString(QStringLiteral("unavailable")));
    EXPECT_FLOAT_EQ(cell.progressView()->progress(), 0);
    // Equal cache keys mean the very same pixmap content: the unavailable state changes the title
    // and progress but leaves the picture alone.
    EXPECT_EQ(cell.imageView()->image().cacheKey(), before.cacheKey());

    // A logo keeps its shape at its height, at the left edge of the texts under it.
    cell.resize(QVRLiveView::cellSize);
    cell.show();
    // Twice as wide as high, so a logo that keeps its shape must be laid out at double its height.
    QPixmap logo(200, 100);
    logo.fill(Qt::red);
    cell.channelLogo()->setImage(logo);
    EXPECT_EQ(cell.channelLogo()->x(), cell.titleLabel()->x());
    EXPECT_EQ(cell.channelLogo()->width(), 2 * cell.channelLogo()->height());

    QList<int> played;
    // The block receives the cell's item index, so an index other than 0 shows that the value set
    // here is the one passed on.
    cell.setItemIndex(4);
    cell.setPlayBlock([&](int index) { played.append(index); });
    cell.liveButton()->click();
    EXPECT_EQ(played, QList<int>{4});
}

namespace {

// Serves three channels with IDs "0" to "2", equal to their rows, and lets a test load the screen
// once its guides are set up. The channel list is a fixed answer, while guide requests go through
// the fallback handler.
class Live : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        clock = std::make_unique<ManualTimeSource>(kNow);
        serveConfiguration(server.baseURL(), PlayFlow::configuration(server.baseURL()));
        serveChannels(3);
        server.setFallback([this](const FixtureServer::Request& request) {
            if (!request.path.startsWith("/epg/"))
                return FixtureServer::Response::text("none", 404);
            const QString channel = request.query.queryItemValue("channels");
            // A channel in the failing list gets a 503 whatever its guide holds.
            if (failing.contains(channel))
                return FixtureServer::Response::text("busy", 503);
            QJsonArray entries;
            for (const QJsonObject& one : guides.value(channel))
                entries.append(one);
            FixtureServer::Response response =
                FixtureServer::Response::json(QJsonDocument(entries).toJson());
            // The delay leaves a test time to change a cell while its answer is still on the way.
            response.delayMs = slow.contains(channel) ? 300 : 0;
            return response;
        });
        for (int i = 0; i < 3; ++i) {
            const QString id = QString::number(i);
            // The two entries meet at +60: "Now" runs from -600 to +60 and "Next" from +60 to
            // +1800. Tests rely on these limits when they move the clock.
            guides[id] = {guideEntry("Now " + id, kNow - 600, kNow + 60),
                          guideEntry("Next " + id, kNow + 60, kNow + 1800)};
        }
        window.resize(1024, 768);
    }

    void TearDown() override {
        // The screen goes first, and its deferred deletion is carried out here, before the clock
        // and the base fixture's state are taken down.
        window.setRootViewController(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock.reset();
        CatalogueFixture::TearDown();
    }

    void serveChannels(int count) {
        QJsonArray channels;
        for (int i = 0; i < count; ++i)
            channels.append(QJsonObject{{"channelID", QString::number(i)},
                                        {"liveStreamUrlPremium", streamOf(i)}});
        server.on("/cms/channel", FixtureServer::Response::json(QJsonDocument(channels).toJson()));
    }

    static QString streamOf(int channel) {
        return QStringLiteral("http://media.test/live/%1/manifest.mpd").arg(channel);
    }

    // Counts the guide requests logged for one channel since the server's log began; each
    // comparison adds 0 or 1. An unchanged number is how tests tell that a title came from the
    // cache.
    int guideRequests(const QString& channel) const {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path.startsWith("/epg/") &&
                     request.query.queryItemValue("channels") == channel;
        return count;
    }

    // Creates a new screen and waits in two stages: first until the channel load has ended either
    // in updates or in the status view, then until no guide request is open and nothing is
    // presented over the screen. A failed ASSERT here leaves this helper but not the calling test.
    void showAndLoad() {
        screen = new QVRLiveViewController;
        screen->setStoryboard(&storyboard);
        window.setRootViewController(new NavigationController(screen));
        window.show();
        ASSERT_TRUE(
            waitFor([&] { return screen->isUpdating() || !screen->statusView()->isHidden(); }));
        ASSERT_TRUE(
            waitFor([&] { return screen->counter() == 0 && !screen->presentedViewController(); }));
        QCoreApplication::processEvents();
    }

    // Gives null if the item at that row is not a QVRLiveView, so tests check the result before
    // first relying on it.
    QVRLiveView* cell(int row) {
        return qobject_cast<QVRLiveView*>(
            screen->collectionView()->cellForItemAtIndexPath({0, row}));
    }

    std::unique_ptr<ManualTimeSource> clock;
    // Guide entries by channel ID. A channel without a key is answered with an empty array, not an
    // error.
    QHash<QString, QList<QJsonObject>> guides;
    QStringList failing;
    QStringList slow;
    Storyboard storyboard;
    Window window;
    QVRLiveViewController* screen = nullptr;
};

} // namespace

TEST_F(Live, ShowsEachChannelWithWhatRunsNow) {
    showAndLoad();
    ASSERT_EQ(screen->channels().size(), 3);
    for (int row = 0; row < 3; ++row) {
        ASSERT_NE(cell(row), nullptr);
        EXPECT_EQ(cell(row)->titleLabel()->text(), "Now " + QString::number(row));
        // The first entry began 600 s ago and lasts 660 s, so progress is about 0.909.
        EXPECT_NEAR(cell(row)->progressView()->progress(), 600.0 / 660.0, 1e-3);
    }
    EXPECT_TRUE(screen->isUpdating());
    EXPECT_TRUE(window.findChild<QWidget*>(QStringLiteral("collectionView")) != nullptr);
    EXPECT_FALSE(Screenshot::save(window, QStringLiteral("live/live-landscape")).isEmpty());
    window.resize(768, 1024);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Screenshot::save(window, QStringLiteral("live/live-portrait")).isEmpty());
    // The columns stand evenly: as much space at the sides as between them.
    for (QSize size : {QSize(1024, 768), QSize(768, 1024)}) {
        window.resize(size);
        QCoreApplication::processEvents();
        const QRect first = cell(0)->geometry();
        const QRect second = cell(1)->geometry();
        // The sides can be compared with the gap only if both cells stand in the same row.
        ASSERT_EQ(first.top(), second.top()) << size.width();
        // QRect::right() is left + width - 1, hence the extra 1. With the first cell at 20 and 300
        // wide, right() is 319; a second cell at 340 gives 340 - 319 - 1 = 20, equal to the left
        // margin.
        EXPECT_NEAR(first.left(), second.left() - first.right() - 1, 1) << size.width();
    }
}

TEST_F(Live, TheCacheDropsEndedEntriesAndAsksOnlyWhenItRunsOut) {
    showAndLoad();
    ASSERT_EQ(guideRequests("0"), 1);
    // The steps add up to +30, +60 and +1860. At +60 "Now 0" stops at that very second and already
    // counts as ended; at +1860 "Next 0", which stopped at +1800, is gone too and the cache is
    // empty.
    const struct {
        const char* name;
        double advance;
        const char* title; // of channel 0
        int requests;      // of channel 0, in all
    } steps[] = {
        {"within the first entry: from the cache", 30, "Now 0", 1},
        {"the first entry ends exactly now: the next one, no request", 30, "Next 0", 1},
        {"every entry has ended: one request", 1800, "Later 0", 2},
    };
    // Set before the first step on purpose: if an early step asked the service, it would get
    // "Later 0" and the title check would fail as well as the count.
    guides["0"] = {guideEntry("Later 0", kNow + 1800, kNow + 4000)};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The time moves without the timer: one update per step.
        clock->setNow(clock->now() + step.advance);
        screen->updateEPG();
        ASSERT_TRUE(waitFor([&] { return screen->counter() == 0; }));
        EXPECT_EQ(cell(0)->titleLabel()->text(), QString::fromUtf8(step.title));
        EXPECT_EQ(guideRequests("0"), step.requests);
    }
}

TEST_F(Live, AnEmptyGuideIsCachedAndAskedForAgain) {
    guides["1"] = {};
    showAndLoad();
    EXPECT_EQ(cell(1)->titleLabel()->text(), QString());
    // The empty answer is stored under its channel, but it holds no entry to show, so the next
    // update asks again and the count becomes 2.
    EXPECT_TRUE(screen->epgCache().contains("1"));
    EXPECT_FLOAT_EQ(cell(1)->progressView()->progress(), 0);
    screen->updateEPG();
    ASSERT_TRUE(waitFor([&] { return screen->counter() == 0; }));
    EXPECT_EQ(guideRequests("1"), 2);
}

TEST_F(Live, TheMinuteTimerUpdatesUntilAFailureStopsIt) {
    showAndLoad();
    // Unlike setNow(), advance() lets the timer fire, so the update here is the screen's own.
    clock->advance(QVRLiveViewController::updateInterval);
    ASSERT_TRUE(waitFor([&] { return screen->counter() == 0; }));
    EXPECT_EQ(cell(2)->titleLabel()->text(), QStringLiteral("Next 2")) << "the first ended at +60";

    failing = {"1"};
    guides["0"] = guides["2"] = {};
    // Moves past +1800, where the cached entries end, so all three channels must ask. Channel 1
    // fails while 0 and 2 get empty guides.
    clock->advance(1800);
    ASSERT_TRUE(waitFor([&] { return screen->counter() == 0 && !screen->isUpdating(); }));
    EXPECT_EQ(cell(1)->titleLabel()->text(), LocalizedString(QStringLiteral("unavailable")));
    // Channel 0 now has nothing cached and would ask at every update, so a count that stays the
    // same over three intervals shows that the timer has stopped for it too.
    const int asked = guideRequests("0");
    clock->advance(QVRLiveViewController::updateInterval * 3);
    spinEventLoop(50);
    EXPECT_EQ(guideRequests("0"), asked) << "stopped for every channel";

    // The next appearance loads the channels anew and restarts the updates.
    failing.clear();
    const int channelLoads = int(server.requestsTo("/cms/channel").size());
    window.hide();
    window.show();
    ASSERT_TRUE(waitFor([&] { return screen->isUpdating(); }));
    EXPECT_EQ(int(server.requestsTo("/cms/channel").size()), channelLoads + 1);
}

TEST_F(Live, LoadOutcomesEndTheOverlay) {
    // An empty list is a valid answer and the updates start, while a failed one shows the status
    // view and starts none.
    const struct {
        const char* name;
        FixtureServer::Response channels;
        bool updating;
        bool statusShown;
    } cases[] = {
        {"no channels", FixtureServer::Response::json("[]"), true, false},
        {"a failing channel list", FixtureServer::Response::text("busy", 503), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("/cms/channel", c.channels);
        showAndLoad();
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        EXPECT_EQ(screen->isUpdating(), c.updating);
        EXPECT_EQ(!screen->statusView()->isHidden(), c.statusShown);
        // Takes the screen away before the next round, which builds its own from a different
        // channel answer.
        window.setRootViewController(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Live, AGuideAnswerFillsOnlyACellThatStillShowsItsChannel) {
    showAndLoad();
    QVRLiveView* reused = cell(0);
    ASSERT_NE(reused, nullptr);
    guides["0"] = {guideEntry("Late 0", kNow + 1800, kNow + 4000)};
    slow = {"0"};
    // Every cached entry has ended: the cell asks the service.
    clock->setNow(kNow + 1800);
    screen->collectionView()->reloadData();
    QCoreApplication::processEvents();
    // The cell passes to another channel before the late answer comes.
    QVRLiveView* first = cell(0);
    // The reload may have put another view in this row, so the cell is fetched again before it is
    // changed.
    ASSERT_NE(first, nullptr);
    first->setChannelID(QStringLiteral("elsewhere"));
    first->titleLabel()->setText(QStringLiteral("Other channel"));
    ASSERT_TRUE(waitFor([&] { return screen->counter() == 0; }));
    EXPECT_EQ(first->titleLabel()->text(), QStringLiteral("Other channel"));
    // One request from the first load and one from the reload.
    EXPECT_EQ(guideRequests("0"), 2);
    // The cache goes by channel, not by cell. Size 1 also shows that the two ended entries were
    // replaced and not added to.
    ASSERT_EQ(screen->epgCache().value("0").size(), 1) << "the answer is cached all the same";
    EXPECT_EQ(screen->epgCache().value("0").first()->programTitle(), QStringLiteral("Late 0"));
}

TEST_F(Live, TheLiveButtonLeadsThroughTheLoginAndTheSubscriptionCheckToThePlayer) {
    loadConfiguration();
    PlayFlow flow(server, window, storyboard, *clock);
    for (const PlayCase& c : playCases) {
        SCOPED_TRACE(c.name);
        flow.begin(c);
        showAndLoad();
        // Row 1 and not 0, so that the check of liveIndex() further down cannot pass on an index
        // that is simply zero.
        ASSERT_NE(cell(1), nullptr);
        cell(1)->liveButton()->click();
        if (!c.loggedIn)
            flow.logInThroughForm(screen);
        ASSERT_TRUE(flow.waitForCheck());
        EXPECT_NE(qobject_cast<QVRRefreshOverlayView*>(screen->presentedViewController()), nullptr)
            << "busy while the check runs";
        flow.expectOutcome(screen, c, streamOf(1));
        EXPECT_EQ(screen->liveIndex(), 1);
        flow.finish(screen);
    }
}

TEST_F(Live, AHeldLiveButtonKeepsTheOtherCellsFromTheTouch) {
    showAndLoad();
    QList<int> played;
    for (int row : {0, 1})
        cell(row)->setPlayBlock([&played](int index) { played.append(index); });
    Button* held = cell(0)->liveButton();
    Button* other = cell(1)->liveButton();
    PointerInput::press(held, held->rect().center());
    PointerInput::touchTap(other, other->rect().center());
    PointerInput::release(held, held->rect().center());
    // Looks at index 1 alone; whether letting go of the held button plays channel 0 is left open.
    EXPECT_FALSE(played.contains(1)) << "one channel at a time";
    PointerInput::touchTap(other, other->rect().center());
    EXPECT_EQ(played.count(1), 1) << "free again once it is let go";
}
