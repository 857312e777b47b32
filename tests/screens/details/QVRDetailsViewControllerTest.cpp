/*
 * Runs the details screen in a real window against a fixture server and a clock that the tests
 * move by hand. The fixture answers for one series with four seasons and records which seasons are
 * asked for; open() puts a screen in the window and settle() waits until its episodes are there
 * and its overlay is gone. From there the tests pick seasons, open episodes, press play or turn
 * the window, and read the result from the screen's own accessors. Network answers come in real
 * time while transitions follow the manual clock, so a test has to wait for the one and advance
 * the other.
 */
#include "screens/details/QVRDetailsViewController.h"

#include "core/account/QVRLoginManager.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/Window.h"
#include "screens/details/QVREpisodeDetails.h"
#include "screens/details/QVRSeriesDetails.h"
#include "screens/login/QVRLoginView.h"
#include "screens/views/QVRRefreshOverlayView.h"
#include "screens/views/QVRSliderItem.h"

#include "tests/core/CatalogueFixture.h"
#include "tests/screens/PlayFlow.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/PointerInput.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

using Response = FixtureServer::Response;

// The fixture answers with an array even where one record is asked for, so single series and
// episodes go through here too.
QByteArray arrayOf(const QList<QJsonObject>& records) {
    QJsonArray array;
    for (const QJsonObject& record : records)
        array.append(record);
    return QJsonDocument(array).toJson();
}

// Without a number the key is left out of the record altogether, not sent as null.
QJsonObject season(int id, std::optional<int> number) {
    QJsonObject record{{"seasonID", id}, {"seriesID", 5}};
    if (number)
        record.insert("seasonNumber", *number);
    return record;
}

// Both the served record and the play test's expected stream come from here, so the two stay the
// same.
QString streamOf(int episodeID) {
    return QStringLiteral("http://media.test/episode/%1/manifest.mpd").arg(episodeID);
}

// The season number is worked out from the ID: season 102 gives 2. The episode number is left out
// when there is none, as with the seasons.
QJsonObject episode(int id, int seasonID, std::optional<int> number) {
    QJsonObject record{{"episodeID", id},
                       {"seasonID", seasonID},
                       {"seriesID", 5},
                       {"episodeName", QStringLiteral("Episode %1").arg(id)},
                       {"seasonNumber", seasonID - 100},
                       {"numberOfEpisodesInSeason", 3},
                       {"episodeDescription", "A storm comes in over the harbour."},
                       {"publishStart", "2014-12-31T20:15:00"},
                       {"publishStop", "2015-01-31T23:59:00"},
                       {"videoStreamLink", streamOf(id)}};
    if (number)
        record.insert("episodeNumber", *number);
    return record;
}

// Each test gets its own server content, storyboard and window. A test may replace an answer with
// server.on() or add a delay, as long as it does so before the request it is meant for.
class Details : public CatalogueFixture {
protected:
    // The base class comes first because the routes and the configuration below use its server.
    // The login state is shared by the whole process, so it is reset here as well as in
    // TearDown().
    void SetUp() override {
        CatalogueFixture::SetUp();
        QVRLoginManager::resetForTesting();
        storyboard.registerScene(QStringLiteral("QVRDetailsViewController"),
                                 [](Storyboard&) { return new QVRDetailsViewController; });
        // The segue leads to the same scene, so an episode opened from a details screen is another
        // details screen pushed on top.
        storyboard.registerSegue(QStringLiteral("ShowDetails"),
                                 QStringLiteral("QVRDetailsViewController"),
                                 StoryboardSegue::Kind::Push);
        server.on("/cms/series/5", Response::json(arrayOf({QJsonObject{
                                       {"seriesID", 5},
                                       {"seriesTitle", "Harbour Lights"},
                                       {"channelID", "qvr1"},
                                       {"seriesDescription", "Three families, one harbour."}}})));
        // Seasons 1, 3, 2 and one without a number, as the service delivers them.
        server.on("/cms/season",
                  Response::json(arrayOf({season(101, 1), season(103, 3), season(109, std::nullopt),
                                          season(102, 2)})));
        server.on("/cms/episode", [this](const FixtureServer::Request& request) {
            const int seasonID = request.form().queryItemValue("filter_value").toInt();
            // Noted before the page is looked at, so a request for a further page would add an
            // entry too. A test that compares the whole list therefore also checks that no such
            // request was made.
            seasonsAsked.append(seasonID);
            // An empty page for any start above 0 tells the caller that the first page held
            // everything.
            if (request.form().queryItemValue("start").toInt() > 0)
                return Response::json("[]");
            // The order is mixed on purpose, so that a sorted list must be the screen's work.
            // Season 102 gives the episodes 1021, 1029 (without a number), 1023 and 1022.
            Response response =
                Response::json(arrayOf({episode(seasonID * 10 + 1, seasonID, 1),
                                        episode(seasonID * 10 + 9, seasonID, std::nullopt),
                                        episode(seasonID * 10 + 3, seasonID, 3),
                                        episode(seasonID * 10 + 2, seasonID, 2)}));
            // A season without an entry gets 0, an answer without delay.
            response.delayMs = episodeDelays.value(seasonID);
            return response;
        });
        // The episode tests start from this one, number 2 of season 102. It is found by its ID
        // alone, without the season list.
        server.on("/cms/episode/1022", Response::json(arrayOf({episode(1022, 102, 2)})));
        server.on("/cms/channel", Response::json(arrayOf({QJsonObject{{"channelID", "qvr1"}}})));
        // The configuration names the server's address and has to be served before it is loaded,
        // and loaded before a screen makes its first request.
        serveConfiguration(server.baseURL(), PlayFlow::configuration(server.baseURL()));
        loadConfiguration();
        window.resize(1024, 768);
    }

    void TearDown() override {
        // The screen leaves the window first, and deletions that were put off are then carried out
        // by hand, as no event loop runs here. This way no screen outlives the login state and the
        // server that are taken down next.
        window.setRootViewController(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVRLoginManager::resetForTesting();
        CatalogueFixture::TearDown();
    }

    // Puts a new screen into the window in place of the one before, so a loop can call it once per
    // case. Data and season are set before the screen enters the window, so that they are there
    // when it loads. The cast relies on the scene registered in SetUp().
    QVRDetailsViewController* open(std::shared_ptr<MappedObject> data,
                                   std::optional<qint64> season = std::nullopt) {
        auto* details = static_cast<QVRDetailsViewController*>(
            storyboard.instantiateViewController("QVRDetailsViewController"));
        details->setData(std::move(data));
        details->setSelectedSeasonID(season);
        window.setRootViewController(new NavigationController(details));
        window.show();
        return details;
    }

    // Returns false if the wait runs out, so callers put it in an ASSERT. Both conditions matter:
    // episodes can arrive while the overlay is still up, and a test going on then would find the
    // overlay as the presented controller.
    bool settle(QVRDetailsViewController* details) {
        return waitFor([&] {
            clock.followRealTime(); // the fixture server answers in real time
            return details->episodes().has_value() && !details->presentedViewController();
        });
    }

    static QList<qint64> numbers(const QVRDetailsViewController::EpisodeList& episodes) {
        QList<qint64> list;
        // A missing number turns into -1, which keeps its place in the list visible to the
        // comparison.
        for (const auto& e : episodes)
            list.append(e->episodeNumber().value_or(-1));
        return list;
    }

    // Members are destroyed in reverse order, so the window goes before the storyboard and the
    // clock declared above it.
    ManualTimeSource clock;
    Storyboard storyboard;
    Window window;
    // Season IDs in the order their requests reached the server.
    QList<int> seasonsAsked;
    // Delay of the episode answer in milliseconds, by season ID.
    QHash<int, int> episodeDelays;
};

// Holds the ID and nothing else, so a title or description seen on the screen must have come from
// the server.
std::shared_ptr<QVRSeries> seriesWithID(qint64 id) {
    auto series = std::make_shared<QVRSeries>();
    series->setSeriesID(id);
    return series;
}

std::shared_ptr<QVREpisode> episodeWithID(qint64 id) {
    auto e = std::make_shared<QVREpisode>();
    e->setEpisodeID(id);
    return e;
}

} // namespace

// Season 101 is handed over, yet the one episode request is for 103, the season with the highest
// number. For a series the handed season has no say; the next test shows that for an episode it
// has.
TEST_F(Details, ASeriesShowsItsNewestSeasonWhateverSeasonWasHandedOver) {
    QVRDetailsViewController* details = open(seriesWithID(5), 101);
    ASSERT_TRUE(settle(details));
    EXPECT_EQ(details->title(), LocalizedString(QStringLiteral("program")));
    EXPECT_TRUE(details->playButton()->isHidden());
    QList<qint64> seasonNumbers;
    for (const auto& s : details->seasons())
        seasonNumbers.append(s->seasonNumber().value_or(-1));
    EXPECT_EQ(seasonNumbers, (QList<qint64>{3, 2, 1, -1})) << "a missing number sorts last";
    EXPECT_EQ(seasonsAsked, QList<int>{103});
    EXPECT_EQ(numbers(*details->episodes()), (QList<qint64>{3, 2, 1, -1}));
    EXPECT_TRUE(details->seasonButton()->isEnabled());
    // The bar item wraps a button of its own, and the text the user sees is read from that button.
    auto* pill = qobject_cast<Button*>(details->seasonButton()->customView());
    ASSERT_NE(pill, nullptr);
    // Being a child of the bar shows that the item was really placed there and not just created.
    EXPECT_EQ(pill->parentWidget(), details->navigationController()->navigationBar());
    EXPECT_EQ(pill->currentTitle(), QStringLiteral("Season 3"));
    auto* panel = qobject_cast<QVRSeriesDetails*>(details->details());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->titleLabel()->text(), QStringLiteral("Harbour Lights"));
    EXPECT_EQ(panel->seasonDetailsLabel()->text(), QStringLiteral("Season 3"));
    for (QSize size : {QSize(1024, 768), QSize(768, 1024)}) {
        window.resize(size);
        // The clock stands still unless it is moved, so changes that the resize set going get a
        // second to end before the picture is taken.
        clock.advance(1.0);
        Screenshot::save(window, QStringLiteral("details/series-%1")
                                     .arg(size.width() > size.height() ? "landscape" : "portrait"));
        // Shown, the chooser lies over the slider's lower part: the seasons in one row in
        // portrait, in one column in landscape.
        details->toggleSeasonChooser();
        // Lets pending layout work run, so that the geometry read next is the one for this
        // orientation.
        QCoreApplication::processEvents();
        const QRect chooser = details->seasonChooser()->geometry();
        EXPECT_EQ(chooser.bottom(), details->contentSlider()->geometry().bottom());
        const bool portrait = size.height() > size.width();
        const QList<CollectionViewCell*> cells = details->seasonChooser()->visibleCells();
        ASSERT_EQ(cells.size(), 4);
        // Four cells in one row share their y, four in one column share their x; each is compared
        // with the first.
        for (const CollectionViewCell* cell : cells)
            EXPECT_EQ(portrait ? cell->y() : cell->x(), portrait ? cells[0]->y() : cells[0]->x());
        // Hidden again, so that the toggle in the next round shows the chooser instead of hiding
        // it.
        details->toggleSeasonChooser();
    }
}

TEST_F(Details, AnEpisodeShowsTheHandedSeasonOrElseTheNewest) {
    const struct {
        const char* name;
        std::optional<qint64> handed;
        // The season whose episodes must be asked for. 999 is not among the served seasons, so the
        // choice falls back to the highest number, 103.
        int shown;
    } cases[] = {{"none handed", std::nullopt, 103},
                 {"season 2 handed", 102, 102},
                 {"a season the service no longer has", 999, 103}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same fixture serves all three cases, so the entries of the case before have to go.
        seasonsAsked.clear();
        QVRDetailsViewController* details = open(episodeWithID(1022), c.handed);
        ASSERT_TRUE(settle(details));
        EXPECT_EQ(seasonsAsked, QList<int>{c.shown});
        EXPECT_FALSE(details->playButton()->isHidden());
        EXPECT_TRUE(details->seasonChooser()->isHidden()) << "until the season button";
        auto* panel = qobject_cast<QVREpisodeDetails*>(details->details());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->publishedDetailslabel()->text().contains(QStringLiteral("31.12.14")),
                  true);
        EXPECT_FALSE(panel->EPGContainerView()->isHidden());
        // settle() waits for the episodes and not for the series or the channel, so the texts from
        // those two are waited for separately.
        EXPECT_TRUE(waitFor([&] { return details->title() == QStringLiteral("Harbour Lights"); }))
            << "the series title follows the episode's name";
        EXPECT_TRUE(waitFor([&] { return panel->channelDetailsLabel()->text() == "qvr1"; }));
    }
    // Uses the screen the last case left in the window.
    for (QSize size : {QSize(1024, 768), QSize(768, 1024)}) {
        window.resize(size);
        clock.advance(1.0);
        Screenshot::save(window, QStringLiteral("details/episode-%1")
                                     .arg(size.width() > size.height() ? "landscape" : "portrait"));
    }
}

// The chooser lists the seasons sorted, 3, 2, 1 and the one without a number, so row 1 is season
// 102 and row 2 is season 101.
TEST_F(Details, ThePickedSeasonWinsOverAnAnswerThatComesLater) {
    QVRDetailsViewController* details = open(seriesWithID(5));
    ASSERT_TRUE(settle(details));
    // Season 2 answers late; season 1, picked after it, answers at once.
    episodeDelays.insert(102, 400);
    details->toggleSeasonChooser();
    EXPECT_TRUE(details->isSeasonChooserShown());
    details->didSelectItemAtIndexPath(*details->seasonChooser(), IndexPath::indexPathForRow(1, 0));
    EXPECT_FALSE(details->isSeasonChooserShown()) << "hidden after a pick";
    details->didSelectItemAtIndexPath(*details->seasonChooser(), IndexPath::indexPathForRow(2, 0));
    // Three requests: 103 at opening, then 102 and 101 for the two picks. Waiting for the third
    // makes sure that both picks are under way.
    ASSERT_TRUE(waitFor([&] { return seasonsAsked.size() == 3; }));
    // Longer than the delay of 400 ms, so season 2's answer has arrived by the time the checks
    // run. Without this pause they could pass merely because it was still on its way.
    spinEventLoop(600);
    EXPECT_EQ(details->selectedSeasonID(), 101);
    ASSERT_TRUE(details->episodes().has_value());
    EXPECT_EQ(details->episodes()->first()->seasonID(), 101);
    EXPECT_EQ(details->seasonButton()->title(), QStringLiteral("Season 1"));

    // A season loaded before is shown from the cache, from its first cell.
    details->contentSlider()->setContentOffset(QPointF(0, 300));
    details->didSelectItemAtIndexPath(*details->seasonChooser(), IndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(seasonsAsked.size(), 3) << "no request";
    // Checked right after the pick without a wait: a cached season has to be there when the call
    // returns.
    EXPECT_EQ(details->episodes()->first()->seasonID(), 103);
    EXPECT_EQ(details->contentSlider()->contentOffset(), QPointF(0, 0));
}

TEST_F(Details, ASeriesWithoutSeasonsShowsTheStatus) {
    // Replaces the answer from SetUp() and must come before open(), which starts the loading.
    server.on("/cms/season", Response::json("[]"));
    QVRDetailsViewController* details = open(seriesWithID(5));
    // Waits for the status view instead of using settle(), whose condition is a list of episodes.
    ASSERT_TRUE(waitFor([&] {
        clock.followRealTime();
        return !details->statusView()->isHidden() && !details->presentedViewController();
    }));
    EXPECT_FALSE(details->seasonButton()->isEnabled());
    EXPECT_TRUE(details->seasonButton()->title().isEmpty());
    EXPECT_TRUE(details->navigationItem()->rightBarButtonItems().isEmpty()) << "out of the bar";
}

TEST_F(Details, ASliderCellOpensItsEpisodeWithThePickedSeason) {
    QVRDetailsViewController* details = open(seriesWithID(5));
    ASSERT_TRUE(settle(details));
    details->didSelectItemAtIndexPath(*details->seasonChooser(), IndexPath::indexPathForRow(1, 0));
    // The list of season 103 is still held after the pick, so having a value is not enough; the
    // wait looks at which season the episodes belong to.
    ASSERT_TRUE(waitFor([&] { return details->episodes()->first()->seasonID() == 102; }));
    spinEventLoop(50);
    // Row 0 is the highest episode number, not the first one served: in season 102 that is episode
    // 1023 with number 3.
    details->didSelectItemAtIndexPath(*details->contentSlider(), IndexPath::indexPathForRow(0, 0));
    // Gives the push a second of clock time to finish.
    clock.advance(1.0);
    auto* next = qobject_cast<QVRDetailsViewController*>(
        details->navigationController()->topViewController());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, details);
    // The new screen gets the picked season along with the episode, so its list can stay on season
    // 2 instead of going to the newest.
    EXPECT_EQ(next->selectedSeasonID(), 102);
    auto handed = std::dynamic_pointer_cast<QVREpisode>(next->data());
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->episodeNumber(), 3);
}

TEST_F(Details, DataThatComesWhileTheScreenSlidesInEndsItsOverlay) {
    // The overlay waits for the screen to be on screen; a fast service answers first.
    auto* navigation = new NavigationController(new ViewController);
    window.setRootViewController(navigation);
    window.show();
    auto* details = static_cast<QVRDetailsViewController*>(
        storyboard.instantiateViewController("QVRDetailsViewController"));
    details->setData(seriesWithID(5));
    navigation->pushViewController(details, true);
    // The clock is left alone in this wait, unlike in settle(). The answer comes in real time
    // while the slide stands still, which fixes the order this test is about.
    ASSERT_TRUE(waitFor([&] { return details->episodes().has_value(); }));
    ASSERT_FALSE(details->isOnScreen()) << "still sliding in: the clock has not moved";
    // Small steps take the slide to its end, and the wait stops at the first one that finds the
    // screen in place.
    ASSERT_TRUE(waitFor([&] {
        clock.advance(0.1);
        return details->isOnScreen();
    }));
    // Another second after arrival, so that an overlay presented late would have appeared and its
    // dismissal would have had time to end.
    clock.advance(1.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(details->presentedViewController(), nullptr) << "no overlay left over the screen";
}

TEST(DetailsTexts, DatesAreTwoDigitDayMonthAndYear) {
    // Built in local time, so the expected texts do not depend on the time zone of the machine.
    const QDateTime time(QDate(2014, 12, 31), QTime(20, 15), Qt::LocalTime);
    EXPECT_EQ(QVRDetailsViewController::dateText(time), QStringLiteral("31.12.14"));
    EXPECT_EQ(QVRDetailsViewController::timeText(time), QStringLiteral("20:15"));
}

TEST_F(Details, PlayWhileLoggedOutAsksForTheLoginFirst) {
    QVRDetailsViewController* details = open(episodeWithID(1022));
    ASSERT_TRUE(settle(details));
    ASSERT_FALSE(QVRLoginManager::sharedInstance()->isUserLoggedIn());
    // SetUp() has reset the login, so this click must lead to the login form and not to a
    // subscription check.
    details->playButton()->click();
    clock.advance(1.0);
    EXPECT_NE(qobject_cast<QVRLoginView*>(details->presentedViewController()), nullptr);
    EXPECT_TRUE(details->playButton()->isEnabled()) << "no check runs before the login";
}

TEST_F(Details, PlayLeadsThroughTheLoginAndTheSubscriptionCheckToThePlayer) {
    // One flow serves all the cases. It works on the fixture's own server, window, storyboard and
    // clock, so it sees the screen that open() puts up.
    PlayFlow flow(server, window, storyboard, clock);
    for (const PlayCase& c : playCases) {
        SCOPED_TRACE(c.name);
        flow.begin(c);
        QVRDetailsViewController* details = open(episodeWithID(1022));
        ASSERT_TRUE(settle(details));
        Button* play = details->playButton();
        play->click();
        if (c.loggedIn) {
            EXPECT_FALSE(play->isEnabled()) << "off from the tap on";
            // Further taps while the check is running. They call the handler directly, as a click
            // on the disabled button would not reach it.
            details->playButtonTapped();
            details->playButtonTapped();
            EXPECT_NE(qobject_cast<QVRRefreshOverlayView*>(details->presentedViewController()),
                      nullptr)
                << "busy while the check runs";
        } else {
            // Logged out, the same click leads to the form, and the check follows from the login
            // instead of from the tap.
            flow.logInThroughForm(details);
        }
        ASSERT_TRUE(flow.waitForCheck());
        if (!c.loggedIn) {
            EXPECT_EQ(details->presentedViewController(), nullptr) << "no overlay after a login";
            EXPECT_TRUE(play->isEnabled());
        }
        flow.expectOutcome(details, c, streamOf(1022));
        // When the check does not pass, an alert is up. A user who was logged in finds the button
        // off until that alert is dismissed; one who came through the login finds it on already.
        if (c.check != Check::Passes) {
            EXPECT_EQ(play->isEnabled(), !c.loggedIn)
                << "a tap's check keeps it off until the alert goes";
            Alerts::dismissAll();
        }
        EXPECT_TRUE(play->isEnabled());
        flow.finish(details);
    }
}

// Presses one control and, before letting go, touches another. The touched one must do nothing: a
// cell would push an episode and the play button would present the login form, and the two checks
// look for just that.
TEST_F(Details, AHeldPlayButtonOrCellKeepsTheRestOfTheWindowFromTheTouch) {
    const struct {
        const char* name;
        bool holdPlay; // else a slider cell, while the other is touched
    } cases[] = {{"the play button held, a cell touched", true},
                 {"a cell held, the play button touched", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVRDetailsViewController* details = open(episodeWithID(1022));
        ASSERT_TRUE(settle(details));
        QWidget* play = details->playButton();
        QWidget* cell = details->contentSlider()->cellForItemAtIndexPath({0, 0});
        ASSERT_NE(cell, nullptr);
        QWidget* held = c.holdPlay ? play : cell;
        QWidget* touched = c.holdPlay ? cell : play;
        // Pressed and not released, so the control stays held during the tap that follows.
        PointerInput::press(held, held->rect().center());
        PointerInput::touchTap(touched, touched->rect().center());
        clock.advance(1.0);
        EXPECT_EQ(details->navigationController()->topViewController(), details)
            << "no episode opened";
        EXPECT_EQ(details->presentedViewController(), nullptr) << "no login form";
        // Letting go completes a click on the held control, which may present something over the
        // screen. It is dismissed without animation, so that the next case starts without it.
        PointerInput::release(held, held->rect().center());
        clock.advance(1.0);
        details->dismissViewController(false);
        clock.advance(1.0);
    }
}

TEST_F(Details, TheBarWearsTheScreensBackgroundInEitherOrientation) {
    QVRDetailsViewController* details = open(seriesWithID(5));
    ASSERT_TRUE(settle(details));
    NavigationBar* bar = details->navigationController()->navigationBar();
    for (QSize size : {QSize(1024, 768), QSize(768, 1024)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        clock.advance(1.0);
        EXPECT_FALSE(bar->isHidden());
        EXPECT_FALSE(bar->isTranslucent());
        EXPECT_EQ(bar->titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
        // The bar shows the top of the picture behind the screen, at the screen's width.
        const QImage background =
            details->view()->palette().brush(QPalette::Window).texture().toImage();
        // Equal widths are what makes the pixel comparison fair: column x of the picture then lies
        // under column x of the bar.
        ASSERT_EQ(background.width(), details->view()->width());
        const QImage shown = bar->grab().toImage();
        // Both edges and the middle, at 1024 wide the columns 4, 512 and 1020. A picture that was
        // stretched or shifted in the bar would be likely to differ at one of them.
        for (int x : {4, size.width() / 2, size.width() - 4})
            EXPECT_EQ(shown.pixelColor(x, 2), background.pixelColor(x, 2)) << x;
    }
}
