/*
 * Runs the home screen controller in a real window against a fixture server and checks what it
 * shows once a batch of requests has ended. A Catalogue value describes the answers and their
 * delays; serve() turns it into route handlers, start() puts a new controller on screen, and
 * settle() runs the event loop and the manual clock until the batch is over. The order is serve,
 * start, settle, because showing the window is what sets the requests off. The stored terms flag
 * and the login manager outlive a single test, so the fixture resets them on both sides. The
 * HomeTexts tests call static functions and need none of this.
 */
#include "screens/home/QVRHomeViewController.h"

#include "core/account/QVRLoginManager.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/CarouselView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageIndicator.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/Window.h"
#include "screens/splash/QVRSplashScreenViewController.h"
#include "screens/views/QVRButton.h"
#include "screens/views/QVRCarouselItemView.h"
#include "screens/views/QVRSegmentedControl.h"
#include "screens/views/QVRSliderItem.h"

#include "tests/core/CatalogueFixture.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestImages.h"

#include <QCoreApplication>
#include <QTest>

namespace {

using Response = FixtureServer::Response;

// SetUp() stores true under this key so that ordinary tests go past the terms; the first-start
// test overwrites or removes it.
const QString kTermsKey = QStringLiteral("user_accepted_termsconditions");

// The id also serves as episode number and name, so episodeRecord(4, 11) is "Episode 4", number 4
// of 10, in series 11. The count stays 10 even for the ids from 100 upwards in the refresh test.
QJsonObject episodeRecord(int id, int seriesID) {
    return {{"episodeID", id},
            {"seriesID", seriesID},
            {"episodeName", QStringLiteral("Episode %1").arg(id)},
            {"seasonNumber", 1},
            {"episodeNumber", id},
            {"numberOfEpisodesInSeason", 10},
            {"channelID", "qvr1"}};
}

// Single series are wrapped in an array too, so the list routes and the one-series route answer in
// the same form.
QByteArray arrayOf(const QList<QJsonObject>& records) {
    QJsonArray array;
    for (const QJsonObject& record : records)
        array.append(record);
    return QJsonDocument(array).toJson();
}

// What the catalogue answers, route by route, and how late.
struct Catalogue {
    // The list route hands out ids from 20 upwards, here 20, 21 and 22. The episodes below name
    // series 10 to 12, so none of their series is in the list and each has to be fetched singly.
    int seriesCount = 3;
    // Series 10 occurs twice here and series 11 in both lists: five episodes, but three distinct
    // series. That repetition is what lets a test notice a series being fetched twice.
    QList<QJsonObject> mostSeen{episodeRecord(1, 10), episodeRecord(2, 11), episodeRecord(3, 10)};
    QList<QJsonObject> mostRecent{episodeRecord(4, 11), episodeRecord(5, 12)};
    // Milliseconds of real time, not of the manual clock. They decide which request of a batch is
    // answered last.
    int seriesDelay = 0, mostSeenDelay = 0, mostRecentDelay = 0, oneSeriesDelay = 0;
    // Id of the one series answered with 503; -1 matches no requested id, so by default every
    // series succeeds.
    int failingSeries = -1;
    // Pictures by the start of their path ("/img/e4"); anything else under /img/ is missing.
    QHash<QString, Response> pictures;
};

// Holds what a test of the home screen needs: scenes and segues under the names the controller
// asks for, a window, and helpers to load and wait.
class Home : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        QVRLoginManager::resetForTesting();
        // Without a stored value the controller would present the terms instead of the splash, and
        // settle() waits for a screen without a presented controller.
        UserDefaults::standardUserDefaults().setObject(true, kTermsKey);
        storyboard.registerScene(QStringLiteral("Home"),
                                 [](Storyboard&) { return new QVRHomeViewController; });
        storyboard.registerScene(QStringLiteral("QVRSplashScreenViewController"),
                                 [](Storyboard&) { return new QVRSplashScreenViewController; });
        // A plain controller is enough for Terms and Details: the tests look at the presented
        // controller's object name, or at whether the top of the navigation stack has changed.
        storyboard.registerScene(QStringLiteral("Terms"),
                                 [](Storyboard&) { return new ViewController; });
        storyboard.registerScene(QStringLiteral("Details"),
                                 [](Storyboard&) { return new ViewController; });
        using Kind = StoryboardSegue::Kind;
        // The modal segues are not animated, so the presented controller can be checked straight
        // after start(). ShowDetails is an ordinary push, and its test moves the clock before
        // looking.
        storyboard.registerSegue(QStringLiteral("ShowSplash"),
                                 QStringLiteral("QVRSplashScreenViewController"),
                                 Kind::ModalWithoutAnimation);
        storyboard.registerSegue(QStringLiteral("ShowTermsConditions"), QStringLiteral("Terms"),
                                 Kind::ModalWithoutAnimation);
        storyboard.registerSegue(QStringLiteral("ShowDetails"), QStringLiteral("Details"),
                                 Kind::Push);
        window.resize(1024, 768);
    }

    void TearDown() override {
        // The controllers must go before the state they use. Clearing the root lets go of them,
        // and the explicit DeferredDelete pass destroys whatever was released with deleteLater(),
        // which would otherwise wait for a later event loop. Only then are the settings, the login
        // manager and the base fixture reset.
        window.setRootViewController(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UserDefaults::standardUserDefaults().removeObjectForKey(kTermsKey);
        QVRLoginManager::resetForTesting();
        CatalogueFixture::TearDown();
    }

    // Each handler keeps its own copy of the catalogue, so a later change to the caller's object
    // has no effect until serve() is called again. A test can add more specific routes afterwards,
    // as the picture test does for series 11 and 12.
    void serve(const Catalogue& c) {
        server.on("/cms/series", [c](const FixtureServer::Request& request) {
            QList<QJsonObject> series;
            for (int i = 0; i < c.seriesCount; ++i)
                series.append(seriesRecord(20 + i));
            Response response = Response::json(arrayOf(series));
            response.delayMs = c.seriesDelay;
            return response;
        });
        server.on("/cms/episode", [c](const FixtureServer::Request& request) {
            // Any filter other than "most_seen" gets the recent list. A missing start reads as 0
            // and so means the first page.
            const bool mostSeen = request.form().queryItemValue("filter") == "most_seen";
            const int start = request.form().queryItemValue("start").toInt();
            // Everything fits on the first page; a request with a start above 0 gets an empty
            // array, which tells a paging client that the list has ended.
            Response response = Response::json(
                start > 0 ? QByteArray("[]") : arrayOf(mostSeen ? c.mostSeen : c.mostRecent));
            response.delayMs = mostSeen ? c.mostSeenDelay : c.mostRecentDelay;
            return response;
        });
        server.setFallback([c](const FixtureServer::Request& request) {
            if (request.path.startsWith("/img/")) {
                // QHash iterates in no fixed order and the first matching prefix wins, so no key
                // may be the beginning of another: "/img/e" beside "/img/e1" would give varying
                // pictures.
                for (auto it = c.pictures.begin(); it != c.pictures.end(); ++it) {
                    if (request.path.startsWith(it.key()))
                        return it.value();
                }
                return Response::text("missing", 404);
            }
            // The last path segment is the id: "/cms/series/11" gives 11. Whatever has no route of
            // its own and is not a picture ends up here and is answered as a series.
            const int id = request.path.section('/', -1).toInt();
            // The failure comes without oneSeriesDelay, so it can arrive while other answers of
            // the batch are still on their way.
            if (id == c.failingSeries)
                return Response::text("busy", 503);
            Response response = Response::json(arrayOf({seriesRecord(id)}));
            response.delayMs = c.oneSeriesDelay;
            return response;
        });
    }

    // Call after serve(). The navigation controller is needed for the details push, and the cast
    // relies on the "Home" scene building this very type.
    void start() {
        home = static_cast<QVRHomeViewController*>(storyboard.instantiateViewController("Home"));
        window.setRootViewController(new NavigationController(home));
        window.show();
    }

    // Until the batch has ended and the splash has faded.
    bool settle() {
        // The manual clock moves a little faster than real time while answers are on their way;
        // racing far ahead would run into the requests' whole-transfer deadline.
        QElapsedTimer step;
        step.start();
        // The predicate is polled by waitFor, and each poll at least 20 ms after the last step
        // moves the manual clock by 0.1. Without these steps, anything timed by that clock, such
        // as a fade, would never end.
        const bool ended = waitFor([&] {
            if (step.elapsed() >= 20) {
                clock.advance(0.1);
                step.restart();
            }
            // A counter of zero is not enough, as it is also zero when no batch was started. The
            // presented controller must be gone as well, and more than one request must have been
            // logged, so that the moment before the batch does not pass for its end.
            return home->isViewLoaded() && home->counter() == 0 &&
                   !home->presentedViewController() && server.requestCount() > 1;
        });
        // One larger step finishes animations that the end of the batch set off. It is taken after
        // a timeout too; the return value tells the two apart.
        clock.advance(1.0);
        return ended;
    }

    // The trailing slash keeps the list route "/cms/series" out of the count, leaving just the
    // requests for single series.
    int seriesRequests() const {
        int count = 0;
        for (const FixtureServer::Request& request : server.requests())
            count += request.path.startsWith("/cms/series/");
        return count;
    }

    // Members are destroyed in reverse order, so the clock and the storyboard outlive the window.
    ManualTimeSource clock;
    Storyboard storyboard;
    Window window;
    // Does not own the controller; it turns null once the controller is deleted, as happens
    // between the cases of the looping tests.
    QPointer<QVRHomeViewController> home;
};

} // namespace

// What counts is whether the key exists, not its value: a stored false leads to the splash just as
// true does.
TEST_F(Home, FirstStartShowsTheTermsOnlyWhenTheKeyIsMissing) {
    serve({});
    const struct {
        const char* name;
        QVariant stored;
        const char* shown;
    } cases[] = {
        {"missing", QVariant(), "Terms"},
        {"accepted", true, "QVRSplashScreenViewController"},
        {"stored as NO", false, "QVRSplashScreenViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An invalid QVariant stands for "no value". The key has to be removed actively, because
        // SetUp() has stored true.
        if (c.stored.isValid())
            UserDefaults::standardUserDefaults().setObject(c.stored, kTermsKey);
        else
            UserDefaults::standardUserDefaults().removeObjectForKey(kTermsKey);
        start();
        // Must come before settle(), which waits for the presented controller to disappear.
        ASSERT_NE(home->presentedViewController(), nullptr);
        EXPECT_EQ(home->presentedViewController()->objectName(), QString::fromLatin1(c.shown));
        // The result is ignored on purpose: nothing in the test dismisses the Terms controller, so
        // in that case the wait may run to its limit.
        settle();
        window.setRootViewController(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Each case holds back a different request, and the checks are the same for all: the outcome must
// not depend on which answer comes last. In the final case the single series answer at once, the
// most seen list after 100 ms, the series list after 200 and the recent list after 300.
TEST_F(Home, TheBatchEndsAfterItsLastRequestInAnyOrder) {
    const struct {
        const char* name;
        int series, mostSeen, mostRecent, oneSeries;
    } cases[] = {
        {"all at once", 0, 0, 0, 0},
        {"series last", 300, 0, 0, 0},
        {"most seen last", 0, 300, 0, 0},
        {"single series last", 0, 0, 0, 300},
        {"lists late, series at once", 200, 100, 300, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to begin like a first start. The request log is emptied as well, because
        // settle() and seriesRequests() both count from it.
        QVRSettingsManager::resetForTesting();
        server.clearRequests();
        Catalogue catalogue;
        catalogue.seriesDelay = c.series;
        catalogue.mostSeenDelay = c.mostSeen;
        catalogue.mostRecentDelay = c.mostRecent;
        catalogue.oneSeriesDelay = c.oneSeries;
        serve(catalogue);
        start();
        ASSERT_TRUE(settle());
        EXPECT_EQ(seriesRequests(), 3) << "series 10, 11 and 12 once each";
        // The threes have different sources: these are series 20 to 22 from the list route, while
        // the dictionary checked below holds 10 to 12, fetched for the episodes.
        EXPECT_EQ(home->seriesArray().size(), 3);
        EXPECT_EQ(home->carousel()->numberOfItems(), 3);
        EXPECT_EQ(home->pageControl()->numberOfPages(), 3);
        EXPECT_EQ(home->switcher()->selectedButtonIndex(), 1) << "the latest side first";
        ASSERT_TRUE(home->episodesArray().has_value());
        // The recent list has two episodes and the most seen list three, so the size shows which
        // of them filled the slider.
        EXPECT_EQ(home->episodesArray()->size(), 2);
        EXPECT_EQ(home->contentSlider()->numberOfItemsInSection(0), 2);
        EXPECT_TRUE(home->statusView()->isHidden());
        for (qint64 id : {10, 11, 12})
            EXPECT_NE(home->seriesDict().value(id), nullptr) << id;
        window.setRootViewController(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Series 11 belongs to episodes of both lists, and its failure is enough to keep the slider empty
// although both lists and the other two series arrived.
TEST_F(Home, AFailedSeriesShowsTheStatusAfterTheBatchAndLeavesTheSlider) {
    Catalogue catalogue;
    catalogue.failingSeries = 11;
    serve(catalogue);
    start();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(home->statusView()->isHidden());
    EXPECT_FALSE(home->episodesArray().has_value()) << "the slider is not refilled";
    EXPECT_EQ(home->switcher()->selectedButtonIndex(), -1);
    // value() returns null for an absent key as well, so contains() is needed to show that the
    // failed series was recorded with a null entry.
    EXPECT_TRUE(home->seriesDict().contains(11));
    EXPECT_EQ(home->seriesDict().value(11), nullptr);
    EXPECT_FALSE(home->refreshButton()->isHidden()) << "the way out stays";
    for (QSize size : {QSize(1024, 768), QSize(768, 1024)}) {
        window.resize(size);
        clock.advance(1.0);
        Screenshot::save(window, QStringLiteral("home/failed-%1")
                                     .arg(size.width() > size.height() ? "landscape" : "portrait"));
    }

    // A refresh whose configuration fails starts no batch.
    server.clearRequests();
    server.on("/urls.json", Response::text("down", 503));
    QTest::mouseClick(home->refreshButton(), Qt::LeftButton);
    // The log was emptied just before, so any request in it comes from the refresh. settle() does
    // not fit here: it wants more than one request, and a refresh that stops at its configuration
    // need not send a second.
    ASSERT_TRUE(
        waitFor([&] { return server.requestCount() > 0 && !home->presentedViewController(); }));
    // Gives a batch started by mistake time to reach the server before the test asserts that there
    // was none.
    spinEventLoop(50);
    EXPECT_EQ(seriesRequests(), 0);
    EXPECT_EQ(home->counter(), 0);
    EXPECT_FALSE(home->statusView()->isHidden());
}

TEST_F(Home, ARefreshKeepsTheChosenSideAndShowsTheNewListFromItsStart) {
    Catalogue catalogue;
    // Twenty more make 23 episodes, a list long enough to be scrolled well away from its start.
    for (int i = 0; i < 20; ++i)
        catalogue.mostSeen.append(episodeRecord(100 + i, 10));
    serve(catalogue);
    start();
    ASSERT_TRUE(settle());
    // Side 0 is the most seen list, the one not chosen by default. Both lists are already loaded,
    // so the slider is checked without another wait.
    QTest::mouseClick(home->switcher()->leftButton(), Qt::LeftButton);
    EXPECT_EQ(home->episodesArray()->size(), 23);
    home->contentSlider()->setContentOffset(QPointF(800, 0));
    QTest::mouseClick(home->refreshButton(), Qt::LeftButton);
    // The overlay has to be up at once. It also keeps the next settle() honest: the log still
    // holds the first batch, so the request count alone would not hold it back.
    EXPECT_NE(home->presentedViewController(), nullptr) << "the busy overlay";
    ASSERT_TRUE(settle());
    EXPECT_EQ(home->switcher()->selectedButtonIndex(), 0);
    EXPECT_EQ(home->episodesArray()->size(), 23);
    EXPECT_EQ(home->contentSlider()->contentOffset(), QPointF(0, 0));
}

TEST_F(Home, CarouselTapsScrollToANeighbourAndOpenTheCurrentOne) {
    serve({});
    start();
    ASSERT_TRUE(settle());
    CarouselView* carousel = home->carousel();
    ASSERT_EQ(carousel->currentItemIndex(), 0);
    // Calls the delegate method directly, so the test needs no tap position. Index 1 is not
    // current yet, which makes this a scroll; the same call further down finds it current and
    // opens the details.
    home->didSelectItemAtIndex(*carousel, 1);
    clock.advance(2.0);
    EXPECT_EQ(carousel->currentItemIndex(), 1);
    EXPECT_EQ(home->navigationController()->topViewController(), home) << "no details yet";
    EXPECT_EQ(home->pageControl()->currentPage(), 1);
    auto* current = qobject_cast<QVRCarouselItemView*>(carousel->itemViewAtIndex(1));
    ASSERT_NE(current, nullptr);
    EXPECT_DOUBLE_EQ(current->fadeView()->alpha(), 0.0);
    EXPECT_FALSE(current->titleLabel()->isHidden());
    // With three items and the middle one current, 0 and 2 are its two neighbours: faded and
    // without a title.
    for (int neighbour : {0, 2}) {
        auto* item = qobject_cast<QVRCarouselItemView*>(carousel->itemViewAtIndex(neighbour));
        ASSERT_NE(item, nullptr);
        EXPECT_DOUBLE_EQ(item->fadeView()->alpha(), QVRCarouselItemView::fadedAlpha);
        EXPECT_TRUE(item->titleLabel()->isHidden());
    }
    // The list ids start at 20, so the item at index 1 is series 21.
    EXPECT_EQ(home->seriesForSender(current)->seriesID(), 21);
    home->didSelectItemAtIndex(*carousel, 1);
    clock.advance(1.0);
    EXPECT_NE(home->navigationController()->topViewController(), home) << "details pushed";
}

TEST_F(Home, FilledScreenInBothOrientations) {
    serve({});
    start();
    ASSERT_TRUE(settle());
    spinEventLoop(100);
    const struct {
        QSize size;
        const char* name;
        int gap;
    } cases[] = {{{1024, 768}, "landscape", 17}, {{768, 1024}, "portrait", 50}};
    for (const auto& c : cases) {
        window.resize(c.size);
        clock.advance(1.0);
        // Brings the constraints up to date with the new size before the gap and the geometries
        // are read.
        home->updateConstraintsIfNeeded();
        EXPECT_EQ(home->verticalGap(), c.gap) << c.name;
        const QRect dots = home->pageControl()->geometry();
        // 20 for each page plus 34: three pages make 94 wide, at a fixed height of 44.
        EXPECT_EQ(dots.size(), QSize(20 * 3 + 34, 44));
        EXPECT_EQ(dots.bottom() + 1, home->carousel()->geometry().bottom() + 1);
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. With a carousel
        // ending at row 499 and a switcher starting at 517, the gap is 517 - 499 - 1 = 17.
        EXPECT_EQ(home->switcher()->geometry().top() - home->carousel()->geometry().bottom() - 1,
                  c.gap);
        Screenshot::save(window, QStringLiteral("home/filled-%1").arg(c.name));
    }
    // The first cell shows episode 4, the head of the recent list, under the title of its series,
    // 11, rather than its own name.
    auto* cell = qobject_cast<QVRSliderItem*>(
        home->contentSlider()->cellForItemAtIndexPath(IndexPath::indexPathForRow(0, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), QStringLiteral("Series 11"));
    EXPECT_EQ(home->episodeForSender(cell)->episodeID(), 4);
}

// Tells the pictures apart by colour: promos that load are blue, series pictures red. A missing
// promo must turn its cell red, but a failure arriving after the cell was reused must leave the
// new picture alone.
TEST_F(Home, ACellFallsBackToItsOwnSeriesPictureOnly) {
    Catalogue catalogue;
    const QString base = server.baseURL();
    auto withPromo = [&](QJsonObject episode, const QString& promo) {
        episode.insert("episodeImagePromo", base + promo);
        return episode;
    };
    // Latest: episode 4's promo is missing (its series' picture stands in); episode 5's fails
    // late, after the cell has gone to another item.
    catalogue.mostRecent = {withPromo(episodeRecord(4, 11), "/img/e4.jpg"),
                            withPromo(episodeRecord(5, 12), "/img/e5.jpg")};
    catalogue.mostSeen = {withPromo(episodeRecord(1, 10), "/img/e1.jpg"),
                          withPromo(episodeRecord(2, 10), "/img/e1.jpg")};
    // 400 ms is meant to outlast the switch to the other side, so that the failure finds the cell
    // in use for another episode.
    Response late = Response::text("missing", 404);
    late.delayMs = 400;
    catalogue.pictures.insert("/img/e5", late);
    catalogue.pictures.insert("/img/e1", [] {
        Response blue;
        blue.body = TestImages::png(Qt::blue);
        blue.withHeader("Content-Type", "image/png");
        return blue;
    }());
    // The prefix covers both s11.jpg and s12.jpg, so a wrong fallback for episode 5 would show as
    // red too.
    catalogue.pictures.insert("/img/s", [] {
        Response red;
        red.body = TestImages::png(Qt::red);
        red.withHeader("Content-Type", "image/png");
        return red;
    }());
    serve(catalogue);
    // Registered after serve() so that series 11 and 12 carry a picture, which the fallback's
    // plain records do not provide here.
    server.on("/cms/series/11", [&](const FixtureServer::Request&) {
        QJsonObject series = seriesRecord(11);
        series.insert("seriesImage", base + "/img/s11.jpg");
        return Response::json(arrayOf({series}));
    });
    server.on("/cms/series/12", [&](const FixtureServer::Request&) {
        QJsonObject series = seriesRecord(12);
        series.insert("seriesImage", base + "/img/s12.jpg");
        return Response::json(arrayOf({series}));
    });
    start();
    ASSERT_TRUE(settle());
    auto cellImage = [&](int row) {
        auto* cell = qobject_cast<QVRSliderItem*>(
            home->contentSlider()->cellForItemAtIndexPath(IndexPath::indexPathForRow(row, 0)));
        // One pixel is enough for single-coloured pictures. A missing cell gives an invalid
        // colour, which equals neither red nor blue.
        return cell ? cell->imageView()->image().toImage().pixelColor(0, 0) : QColor();
    };
    EXPECT_TRUE(waitFor([&] { return cellImage(0) == QColor(Qt::red); }))
        << "the series picture stands in for a missing promo";
    home->switcher()->pressLeftButton();
    // Longer than the 400 ms delay, so the failure of e5 has arrived before the colours are read.
    spinEventLoop(700);
    EXPECT_EQ(cellImage(0), QColor(Qt::blue));
    EXPECT_EQ(cellImage(1), QColor(Qt::blue)) << "no picture of the cell's earlier item";
}

// The title is the series title, or the episode name if the series is null or untitled. In the
// subtitle, missing numbers leave their separators standing: number 3 without season and count
// gives " · Episode 3/", while with none of the three the first line is empty.
TEST(HomeTexts, SliderTitlesAndSubtitles) {
    auto series = std::make_shared<QVRSeries>();
    series->setSeriesTitle(QStringLiteral("Harbour Lights"));
    auto untitled = std::make_shared<QVRSeries>();
    const struct {
        const char* name;
        std::optional<qint64> season, number, count;
        const char* episodeName;
        const QVRSeries* series;
        QString title;
        QString subtitle;
    } cases[] = {
        {"full", 2, 3, 10, "Pilot", series.get(), "Harbour Lights",
         "Season 2 · Episode 3/10\nqvr1"},
        {"no series", 2, 3, 10, "Pilot", nullptr, "Pilot", "Season 2 · Episode 3/10\nqvr1"},
        {"untitled series", {}, {}, {}, "Pilot", untitled.get(), "Pilot", "\nqvr1"},
        {"no count", {}, 3, {}, "", nullptr, "", " · Episode 3/\nqvr1"},
        {"no number", 1, {}, 8, "", nullptr, "", "Season 1 · Episode /8\nqvr1"},
    };
    // The expected subtitles are English, so the language must not depend on the machine or an
    // earlier test.
    LocalizedStrings::setLanguage(QStringLiteral("en"));
    for (const auto& c : cases) {
        QVREpisode episode;
        episode.setSeasonNumber(c.season);
        episode.setEpisodeNumber(c.number);
        episode.setNumberOfEpisodesInSeason(c.count);
        episode.setEpisodeName(QString::fromUtf8(c.episodeName));
        episode.setChannelID(QStringLiteral("qvr1"));
        EXPECT_EQ(QVRHomeViewController::sliderTitle(episode, c.series), c.title) << c.name;
        EXPECT_EQ(QVRHomeViewController::sliderSubtitle(episode), c.subtitle) << c.name;
    }
}

// Neighbours wrap around: of six items, the first has 5 and 1 beside it, the last 4 and 0. A
// single item is its own neighbour on both sides, and an empty carousel gives -1 twice.
TEST(HomeTexts, NeighboursWrapAndAreBoundsChecked) {
    const struct {
        int current, count, previous, next;
    } cases[] = {{0, 0, -1, -1}, {-1, 0, -1, -1}, {0, 1, 0, 0}, {0, 2, 1, 1},
                 {1, 2, 0, 0},   {0, 6, 5, 1},    {5, 6, 4, 0}, {3, 6, 2, 4}};
    for (const auto& c : cases) {
        const auto [previous, next] = QVRHomeViewController::neighbours(c.current, c.count);
        EXPECT_EQ(previous, c.previous) << c.current << "/" << c.count;
        EXPECT_EQ(next, c.next) << c.current << "/" << c.count;
    }
}
