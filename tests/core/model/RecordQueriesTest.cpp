/*
 * Runs the static queries of the five records against a local server and checks both the delivered
 * result and the requests that were sent. The tests share the server from CatalogueFixture and a
 * manual clock that starts at kNow, so time windows come out the same on each run. A typical test
 * loads the configuration, sets the answers, clears the request log, starts a query with the
 * callbacks of an Outcome, waits, and then compares. The log is cleared just before the query so
 * that earlier requests don't enter the counts. The last tests cover a missing content manager and
 * a configuration that can't be loaded.
 */
#include "core/model/QVRChannel.h"
#include "core/model/QVREPG.h"
#include "core/model/QVREpisode.h"
#include "core/model/QVRRecordQuery.h"
#include "core/model/QVRSeason.h"
#include "core/model/QVRSeries.h"
#include "tests/core/CatalogueFixture.h"
#include "tests/support/ManualTimeSource.h"

namespace {

// Seconds since 1970, equal to 2023-11-14T22:13:20Z. It is a double so that a case can add a
// fraction of a second.
constexpr double kNow = 1'700'000'000.0;

// Qt::ISODate prints whole seconds, so a fraction is lost: kNow + 1 gives 2023-11-14T22:13:21Z,
// and kNow + 0.75 would read the same as kNow.
QString iso(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC).toString(Qt::ISODate);
}

// Builds one guide entry in the nested shape that QVREPG maps, with the title under "program" and
// the id under "episode". A missing start or stop leaves its key out altogether; it is not sent as
// JSON null.
QJsonObject guideEntry(const char* name, std::optional<double> start, std::optional<double> stop,
                       const char* episodeID = "1") {
    QJsonObject entry{{"program", QJsonObject{{"title", name}}},
                      {"episode", QJsonObject{{"id", episodeID}}}};
    if (start)
        entry.insert("startTime", iso(*start));
    if (stop)
        entry.insert("stopTime", iso(*stop));
    return entry;
}

// Wraps the entries in a JSON array, in the given order. A delay above 0 holds the answer back,
// which gives a test time to change the clock while the request is under way.
FixtureServer::Response guide(const QList<QJsonObject>& entries, int delayMs = 0) {
    QJsonArray array;
    for (const QJsonObject& entry : entries)
        array.append(entry);
    FixtureServer::Response response = FixtureServer::Response::json(QJsonDocument(array).toJson());
    response.delayMs = delayMs;
    return response;
}

// Keeps the order of delivery, so comparing the titles checks the sorting as well as the
// selection.
QStringList programTitles(const QList<std::shared_ptr<QVREPG>>& entries) {
    QStringList titles;
    for (const auto& entry : entries)
        titles.append(entry->programTitle());
    return titles;
}

} // namespace

class RecordQueries : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        // The queries are not handed this clock, yet their results follow it, so it has to exist
        // for the whole test body.
        clock = std::make_unique<ManualTimeSource>(kNow);
    }
    void TearDown() override {
        // Undoes SetUp() in reverse: the clock goes before the fixture it was created on top of.
        clock.reset();
        CatalogueFixture::TearDown();
    }
    std::unique_ptr<ManualTimeSource> clock;
};

// An entry is kept while its stop time lies after "now". Having no entry left is a success with an
// empty list, not a failure.
TEST_F(RecordQueries, CurrentGuideDropsEndedEntriesAndSortsByStart) {
    struct Case {
        QList<QJsonObject> entries;
        // Seconds added to the clock after the request has reached the server and before its
        // answer is delivered.
        double clockMovesWhileInFlight;
        QStringList expected;
    };
    // The limit is strict: a stop at kNow + 1 is kept and a stop at exactly kNow ("b") is dropped.
    // An entry without a stop time is dropped too, while one without a start is kept and sorted
    // first. In the second case the clock moves on by 2, so "on air", which stops at kNow + 1, has
    // ended by the time the answer is handled.
    const Case cases[] = {
        {{guideEntry("later", kNow + 3600, kNow + 7200), guideEntry("ended", kNow - 3600, kNow - 1),
          guideEntry("next", kNow + 1, kNow + 1800), guideEntry("no stop", kNow - 60, {}),
          guideEntry("on air", kNow - 1800, kNow + 1), guideEntry("no start", {}, kNow + 100)},
         0,
         {"no start", "on air", "next", "later"}},
        // "Now" is taken again when the answer arrives.
        {{guideEntry("on air", kNow - 1800, kNow + 1), guideEntry("next", kNow + 1, kNow + 1800)},
         2,
         {"next"}},
        {{guideEntry("a", kNow - 7200, kNow - 3600), guideEntry("b", kNow - 3600, kNow)}, 0, {}},
        {{}, 0, {}},
    };
    // Loaded once before the loop, so that each query below causes a single request, the one for
    // the guide.
    loadConfiguration();
    for (const Case& c : cases) {
        // The previous case may have moved the clock.
        clock->setNow(kNow);
        server.clearRequests();
        server.setFallback([&](const FixtureServer::Request&) { return guide(c.entries, 50); });
        Outcome<QList<std::shared_ptr<QVREPG>>> outcome;
        QVREPG::currentEPGforChannelWithID("3", outcome.onSuccess(), outcome.onFailure());
        // The clock may move only after the request is out; moved earlier, it would not show that
        // the time is read again for the answer.
        ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
        clock->setNow(kNow + c.clockMovesWhileInFlight);
        ASSERT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.successes, 1);
        EXPECT_EQ(programTitles(outcome.value), c.expected);
    }
}

// Checks how the refresh interval and the clock become the start, in the path, and the duration of
// the requested guide.
TEST_F(RecordQueries, CurrentGuideWindow) {
    struct Case {
        QJsonValue interval; // of the configuration; undefined: its default
        double now;
        const char* path;
        const char* duration;
    };
    // The start lies half an interval before now, with the half rounded down. The default of 86400
    // gives 1700000000 - 43200 = 1699956800; 3601 gives 1700000000 - 1800 = 1699998200; and an
    // interval of 1 has a half of 0, so the start is now itself. The fraction in kNow + 0.75
    // doesn't show in the path.
    const Case cases[] = {
        {QJsonValue(QJsonValue::Undefined), kNow, "/epg/1699956800", "86400"},
        {3601, kNow, "/epg/1699998200", "3601"},
        {3600, kNow + 0.75, "/epg/1699998200", "3600"},
        {1, kNow, "/epg/1700000000", "1"},
    };
    for (const Case& c : cases) {
        // The interval comes from the configuration, so the managers of the previous case must go
        // before a new configuration is served.
        QVRSettingsManager::resetForTesting();
        QVRContentManager::resetForTesting();
        // For the undefined case the key is left out entirely, which is what brings the default
        // into play.
        serveConfiguration(server.baseURL(), c.interval.isUndefined()
                                                 ? QJsonObject{}
                                                 : QJsonObject{{"epgRefreshInterval", c.interval}});
        server.clearRequests();
        server.setFallback([](const FixtureServer::Request&) { return guide({}); });
        clock->setNow(c.now);
        Outcome<QList<std::shared_ptr<QVREPG>>> outcome;
        QVREPG::currentEPGforChannelWithID("qvr3", outcome.onSuccess(), outcome.onFailure());
        ASSERT_TRUE(outcome.wait());
        // Requests are picked by path because, after the reset, the query has to fetch the
        // configuration as well, so the total would not be 1.
        const QList<FixtureServer::Request> guideRequests = server.requestsTo(c.path);
        // A wrong start leaves this list empty, so the test has to stop before first() is called
        // on it.
        ASSERT_EQ(guideRequests.size(), 1) << c.path;
        EXPECT_EQ(guideRequests.first().query.queryItemValue("duration"), c.duration);
        EXPECT_EQ(guideRequests.first().query.queryItemValue("channels"), "qvr3");
    }
}

// Looks for the earliest entry of the given episode that starts now or later; finding none is a
// success with a null record.
TEST_F(RecordQueries, NextGuideEntryOfAnEpisode) {
    struct Case {
        QList<QJsonObject> entries;
        const char* expected; // program title, or nullptr for nil
    };
    // In the first case "soon" wins at kNow + 60 although "later" is listed before it. Entries
    // that have already started, lack a start or belong to episode 6 are passed over. A start
    // equal to kNow still counts, as "now" shows.
    const Case cases[] = {
        {{guideEntry("started", kNow - 10, kNow + 600, "5"),
          guideEntry("later", kNow + 600, kNow + 900, "5"),
          guideEntry("soon", kNow + 60, kNow + 600, "5"),
          guideEntry("other", kNow + 1, kNow + 60, "6"),
          guideEntry("no start", {}, kNow + 60, "5")},
         "soon"},
        {{guideEntry("later", kNow + 600, kNow + 900, "5"),
          guideEntry("now", kNow, kNow + 60, "5")},
         "now"},
        {{guideEntry("other", kNow + 1, kNow + 60, "6"),
          guideEntry("started", kNow - 1, kNow + 60, "5")},
         nullptr},
        {{}, nullptr},
    };
    loadConfiguration();
    for (const Case& c : cases) {
        server.clearRequests();
        server.setFallback([&](const FixtureServer::Request&) { return guide(c.entries); });
        Outcome<std::shared_ptr<QVREPG>> outcome;
        QVREPG::nextEPGForEpisodeWithID("5", outcome.onSuccess(), outcome.onFailure());
        ASSERT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.successes, 1);
        if (c.expected) {
            ASSERT_TRUE(outcome.value);
            EXPECT_EQ(outcome.value->programTitle(), c.expected);
        } else {
            EXPECT_FALSE(outcome.value);
        }
        ASSERT_EQ(server.requestCount(), 1);
        const FixtureServer::Request request = server.requests().first();
        // Unlike the current guide, this window starts at now itself and not half an interval
        // earlier.
        EXPECT_EQ(request.path, "/epg/1700000000");
        EXPECT_EQ(request.query.queryItemValue("duration"), "86400");
        EXPECT_FALSE(request.query.hasQueryItem("channels"));
    }
}

TEST_F(RecordQueries, Channels) {
    loadConfiguration();
    // Two records share the id 7 and one has no id, so that the lookups below have a duplicate and
    // a missing id to deal with.
    server.on("/cms/channel", FixtureServer::Response::json(
                                  R"([{"channelID": "1", "channelDescription": "first"},
                                      {"channelID": "7", "channelDescription": "seven"},
                                      {"channelID": "7", "channelDescription": "second seven"},
                                      {"channelDescription": "no id"}])"));
    Outcome<QList<std::shared_ptr<QVRChannel>>> all;
    QVRChannel::allChannelsOnSuccess(all.onSuccess(), all.onFailure());
    ASSERT_TRUE(all.wait());
    ASSERT_EQ(all.value.size(), 4);
    EXPECT_EQ(all.value.at(3)->channelDescription(), "no id");

    struct Case {
        QString channelID;
        const char* expected; // description, or nullptr for nil
    };
    // For the id 7 the first record in list order wins. An unknown, empty or null id gives null;
    // in particular, a null id must not match the channel that has no id.
    const Case cases[] = {
        {"7", "seven"}, {"1", "first"}, {"9", nullptr}, {"", nullptr}, {{}, nullptr}};
    for (const Case& c : cases) {
        Outcome<std::shared_ptr<QVRChannel>> outcome;
        QVRChannel::channelWithID(c.channelID, outcome.onSuccess(), outcome.onFailure());
        ASSERT_TRUE(outcome.wait());
        // Not finding the channel is reported through the success callback, so it has to be called
        // in these cases too.
        EXPECT_EQ(outcome.successes, 1) << qPrintable(c.channelID);
        if (c.expected) {
            ASSERT_TRUE(outcome.value);
            EXPECT_EQ(outcome.value->channelDescription(), c.expected);
        } else {
            EXPECT_FALSE(outcome.value) << qPrintable(c.channelID);
        }
    }
}

// Values that aren't set are written as "(null)", and the order of the parts is fixed.
TEST_F(RecordQueries, IdentifierTexts) {
    QVRChannel channel;
    EXPECT_EQ(channel.identifier(), "ChannelID:(null)");
    channel.setChannelID("7");
    EXPECT_EQ(channel.identifier(), "ChannelID:7");

    QVREpisode episode;
    EXPECT_EQ(episode.identifier(),
              "EpisodeID:(null) SeasonID:(null) SeriesID:(null) ChannelID:(null)");
    episode.setEpisodeID(4294967297LL);
    episode.setSeasonID(100012);
    episode.setSeriesID(1000);
    EXPECT_EQ(episode.identifier(),
              "EpisodeID:4294967297 SeasonID:100012 SeriesID:1000 ChannelID:(null)");
    // A value that looks like a QString::arg placeholder has to come out unchanged.
    episode.setChannelID("%1");
    EXPECT_EQ(episode.identifier(),
              "EpisodeID:4294967297 SeasonID:100012 SeriesID:1000 ChannelID:%1");
}

TEST_F(RecordQueries, FirstLetter) {
    struct Case {
        QString title;
        QString expected; // null: nil
    };
    // A title that begins with a number gives "#", but "0-visjonen" keeps its 0. Other titles give
    // their first character with its case unchanged, even a space. The film symbol takes two
    // UTF-16 units in a QString, and both have to be returned. An empty or null title gives null.
    const Case cases[] = {
        {"24 timer", "#"},
        {"9 liv", "#"},
        {"1814", "#"},
        {"0-visjonen", "0"},
        {"eXtra", "e"},
        {"Extra", "E"},
        {"Ærlig talt", "Æ"},
        {"østkanten", "ø"},
        {"Åpen post", "Å"},
        {" mellomrom", " "},
        {"#hashtag", "#"},
        {QString::fromUcs4(U"\U0001F3AC Film"), QString::fromUcs4(U"\U0001F3AC")},
        {"", {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh series, because a letter is kept once it has been found.
        QVRSeries series;
        series.setSeriesTitle(c.title);
        const QString letter = series.firstLetter();
        // QString treats null and empty as equal in ==, so whether the letter is null is compared
        // separately.
        EXPECT_EQ(letter.isNull(), c.expected.isNull()) << qPrintable(c.title);
        EXPECT_EQ(letter, c.expected) << qPrintable(c.title);
    }

    QVRSeries series;
    // Asking before there is a title must not store the null result, or the "N" below would never
    // be found.
    EXPECT_TRUE(series.firstLetter().isNull());
    series.setSeriesTitle("Nordlys");
    EXPECT_EQ(series.firstLetter(), "N");
    series.setSeriesTitle("Annet");
    EXPECT_EQ(series.firstLetter(), "N"); // kept once found

    // A letter that was set explicitly takes precedence over the one from the title.
    QVRSeries named;
    named.setFirstLetter("Q");
    named.setSeriesTitle("Nordlys");
    EXPECT_EQ(named.firstLetter(), "Q");
}

// Checks how limits turn into pages and which filter fields go out with each page.
TEST_F(RecordQueries, ListQueriesAndWhatTheySend) {
    struct Case {
        const char* name;
        std::function<void(Outcome<int>&)> call; // value: records delivered
        const char* path;
        // Expected requests in order, each as size and offset: {5, 25} asks for 5 records starting
        // at offset 25.
        QList<QPair<int, int>> pages;
        const char* filter;      // nullptr: none sent
        const char* filterValue; // nullptr: none sent
    };
    // Makes a success callback that keeps just the number of records, so queries for different
    // record types fit the same Case. It holds a reference to the Outcome, which must therefore
    // outlive the query.
    auto count = [](Outcome<int>& o) {
        return [&o](const auto& records) {
            ++o.successes;
            o.value = int(records.size());
        };
    };
    const Case cases[] = {
        {"all series",
         [&](Outcome<int>& o) { QVRSeries::allSeriesOnSuccess(count(o), o.onFailure()); },
         "/cms/series",
         {{25, 0}, {25, 25}, {25, 50}},
         nullptr,
         nullptr},
        {"series of a channel",
         [&](Outcome<int>& o) { QVRSeries::seriesForChannel("2", count(o), o.onFailure()); },
         "/cms/series",
         {{25, 0}, {25, 25}, {25, 50}},
         "channel",
         "2"},
        {"most recent series",
         [&](Outcome<int>& o) { QVRSeries::mostRecentSeriesWithLimit(6, count(o), o.onFailure()); },
         "/cms/series",
         {{6, 0}},
         "most_recent",
         nullptr},
        {"most seen series",
         [&](Outcome<int>& o) { QVRSeries::mostSeenSeriesWithLimit(30, count(o), o.onFailure()); },
         "/cms/series",
         {{25, 0}, {5, 25}},
         "most_seen",
         nullptr},
        {"seasons of a series",
         [&](Outcome<int>& o) { QVRSeason::seasonsForSeriesWithID(12, count(o), o.onFailure()); },
         "/cms/season",
         {{25, 0}, {25, 25}, {25, 50}},
         "series_id",
         "12"},
        {"episodes of a season",
         [&](Outcome<int>& o) {
             // This id is 2^32 + 1 and has to reach filter_value with all its digits.
             QVREpisode::episodesForSeasonWithID(4294967297LL, count(o), o.onFailure());
         },
         "/cms/episode",
         {{25, 0}, {25, 25}, {25, 50}},
         "season_id",
         "4294967297"},
        {"most seen episodes, all",
         [&](Outcome<int>& o) {
             // A limit of 0 means no limit, so the pages run on to the end of the list.
             QVREpisode::mostSeenEpisodesWithLimit(0, count(o), o.onFailure());
         },
         "/cms/episode",
         {{25, 0}, {25, 25}, {25, 50}},
         "most_seen",
         nullptr},
        {"most recent episodes",
         [&](Outcome<int>& o) {
             // 30 records don't fit in one page of 25, so a second page asks for the remaining 5.
             QVREpisode::mostRecentEpisodesWithLimit(30, count(o), o.onFailure());
         },
         "/cms/episode",
         {{25, 0}, {5, 25}},
         "most_recent",
         nullptr},
    };
    loadConfiguration();
    // Holds the ids of all three record types, so one generator can feed the three lists.
    auto record = [](int i) {
        return QJsonObject{{"seriesID", i}, {"seasonID", i}, {"episodeID", i}};
    };
    // With 60 records and pages of 25, the third page brings just 10, and no fourth is expected.
    serveList("/cms/series", 60, record);
    serveList("/cms/season", 60, record);
    serveList("/cms/episode", 60, record);
    for (const Case& c : cases) {
        server.clearRequests();
        Outcome<int> outcome;
        c.call(outcome);
        ASSERT_TRUE(outcome.wait()) << c.name;
        EXPECT_EQ(outcome.successes, 1) << c.name;
        // The page sizes add up to what was asked for, which can exceed what exists: an unlimited
        // query asks for 75 and gets 60, hence the min() below.
        int expected = 0;
        for (const auto& page : c.pages)
            expected += page.first;
        EXPECT_EQ(outcome.value, std::min(expected, 60)) << c.name;
        EXPECT_EQ(pagesAskedFor(c.path), c.pages) << c.name;
        // The filter must be repeated on each page, not just sent with the first.
        for (const FixtureServer::Request& request : server.requestsTo(c.path)) {
            const QUrlQuery form = request.form();
            // queryItemValue() returns an empty string for a missing item too, so presence is
            // checked on its own.
            EXPECT_EQ(form.hasQueryItem("filter"), c.filter != nullptr) << c.name;
            EXPECT_EQ(form.queryItemValue("filter"), c.filter ? c.filter : "") << c.name;
            EXPECT_EQ(form.hasQueryItem("filter_value"), c.filterValue != nullptr) << c.name;
            EXPECT_EQ(form.queryItemValue("filter_value"), c.filterValue ? c.filterValue : "")
                << c.name;
        }
    }
}

// A filter without its identifier must fail before anything is sent, since the list would
// otherwise come back unfiltered.
TEST_F(RecordQueries, NilIdentifierForAFilterFails) {
    loadConfiguration();
    // Taken after the configuration has loaded, so its requests are part of the baseline.
    const int before = server.requestCount();
    Outcome<QList<std::shared_ptr<QVRSeason>>> seasons;
    QVRSeason::seasonsForSeriesWithID(std::nullopt, seasons.onSuccess(), seasons.onFailure());
    Outcome<QList<std::shared_ptr<QVREpisode>>> episodes;
    QVREpisode::episodesForSeasonWithID(std::nullopt, episodes.onSuccess(), episodes.onFailure());
    ASSERT_TRUE(seasons.wait() && episodes.wait());
    EXPECT_EQ(seasons.error.code(), QVRContentErrorMissingValue);
    EXPECT_EQ(episodes.error.code(), QVRContentErrorMissingValue);
    EXPECT_EQ(seasons.successes + episodes.successes, 0);
    EXPECT_EQ(server.requestCount(), before);
}

TEST_F(RecordQueries, SingleRecords) {
    loadConfiguration();
    // The answers differ in shape on purpose: a list of two, of which the first is delivered,
    // empty lists, and a bare object for the season.
    server.on("/cms/series/42",
              FixtureServer::Response::json(R"([{"seriesID": 42}, {"seriesID": 43}])"));
    server.on("/cms/series/0", FixtureServer::Response::json(R"([])"));
    server.on("/cms/season/4294967297",
              FixtureServer::Response::json(R"({"seasonID": 4294967297})"));
    server.on("/cms/episode/7", FixtureServer::Response::json(R"([])"));

    Outcome<std::shared_ptr<QVRSeries>> series;
    QVRSeries::seriesWithID(42, series.onSuccess(), series.onFailure());
    ASSERT_TRUE(series.wait());
    ASSERT_TRUE(series.value);
    EXPECT_EQ(series.value->seriesID(), 42);

    Outcome<std::shared_ptr<QVRSeason>> season;
    QVRSeason::seasonWithID(4294967297LL, season.onSuccess(), season.onFailure());
    ASSERT_TRUE(season.wait());
    ASSERT_TRUE(season.value);
    EXPECT_EQ(season.value->seasonID(), 4294967297LL);

    Outcome<std::shared_ptr<QVREpisode>> episode;
    // Starts with a record in place, so the null found afterwards must have come from the success
    // callback.
    episode.value = std::make_shared<QVREpisode>();
    QVREpisode::episodeWithID(7, episode.onSuccess(), episode.onFailure());
    ASSERT_TRUE(episode.wait());
    EXPECT_EQ(episode.successes, 1);
    EXPECT_FALSE(episode.value);

    // Without a success block nothing is called; the request still goes out.
    server.clearRequests();
    // With no identifier the path ends in 0. Since there are no callbacks, the request at the
    // server is the sole sign that the query ran.
    QVRSeries::seriesWithID(std::nullopt, nullptr, nullptr);
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
    EXPECT_EQ(server.requests().first().path, "/cms/series/0");
    // Gives the answer time to arrive and be handled without callbacks before the test ends.
    spinEventLoop(20);
}

// The step every query takes after the gate, run where no content manager exists (nothing is
// loaded here): the caller still hears back once, as from a manager without service addresses.
TEST_F(RecordQueries, NoContentManagerAfterTheGateFailsWithBadURL) {
    // The precondition of this test: loading a configuration here would create the manager and
    // take the other branch.
    ASSERT_EQ(QVRContentManager::sharedInstance(), nullptr);
    bool asked = false;
    Outcome<int> outcome;
    QVRRecordQuery::withContentManager([&](QVRContentManager&) { asked = true; },
                                       outcome.onFailure());
    EXPECT_FALSE(outcome.done()) << "fails later, from the event loop";
    ASSERT_TRUE(outcome.wait());
    // Leaves time for a second, unwanted callback before the count is checked.
    spinEventLoop(20);
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_FALSE(asked);
    EXPECT_EQ(outcome.error.domain(), NSURLErrorDomain);
    EXPECT_EQ(outcome.error.code(), NSURLErrorBadURL);
    EXPECT_EQ(server.requestCount(), 0);

    // Without a failure block nothing is called.
    QVRRecordQuery::withContentManager([&](QVRContentManager&) { asked = true; }, nullptr);
    spinEventLoop(20);
    EXPECT_FALSE(asked);
}

TEST_F(RecordQueries, FailedConfigurationFailsEveryQueryOnce) {
    server.on("/urls.json", FixtureServer::Response::text("down", 503));
    struct Case {
        const char* name;
        // Takes just the failure callback; the success callbacks are built into the cases and fail
        // the test if they are called.
        std::function<void(std::function<void(const Error&)>)> call;
    };
    const Case cases[] = {
        {"channels",
         [](auto f) { QVRChannel::allChannelsOnSuccess([](const auto&) { ADD_FAILURE(); }, f); }},
        {"channel",
         [](auto f) {
             QVRChannel::channelWithID(
                 "1", [](const auto&) { ADD_FAILURE(); }, f);
         }},
        {"guide",
         [](auto f) {
             QVREPG::currentEPGforChannelWithID(
                 "1", [](const auto&) { ADD_FAILURE(); }, f);
         }},
        {"next",
         [](auto f) {
             QVREPG::nextEPGForEpisodeWithID(
                 "1", [](const auto&) { ADD_FAILURE(); }, f);
         }},
        {"all series",
         [](auto f) { QVRSeries::allSeriesOnSuccess([](const auto&) { ADD_FAILURE(); }, f); }},
        {"series",
         [](auto f) {
             QVRSeries::seriesWithID(
                 1, [](const auto&) { ADD_FAILURE(); }, f);
         }},
        {"seasons",
         [](auto f) {
             QVRSeason::seasonsForSeriesWithID(
                 1, [](const auto&) { ADD_FAILURE(); }, f);
         }},
        {"season",
         [](auto f) {
             QVRSeason::seasonWithID(
                 1, [](const auto&) { ADD_FAILURE(); }, f);
         }},
        {"episodes",
         [](auto f) {
             QVREpisode::mostSeenEpisodesWithLimit(
                 30, [](const auto&) { ADD_FAILURE(); }, f);
         }},
        {"episode",
         [](auto f) {
             QVREpisode::episodeWithID(
                 1, [](const auto&) { ADD_FAILURE(); }, f);
         }},
    };
    for (const Case& c : cases) {
        // Clearing the log for each case shows that every query asks for the configuration again
        // after a failure, and asks once.
        server.clearRequests();
        int failures = 0;
        Error error;
        c.call([&](const Error& e) {
            ++failures;
            error = e;
        });
        ASSERT_TRUE(waitFor([&] { return failures > 0; })) << c.name;
        // Waits a little longer so that a repeated failure callback would be counted, and would
        // arrive while the captured variables still exist.
        spinEventLoop(20);
        EXPECT_EQ(failures, 1) << c.name;
        // The status of the configuration request has to reach the caller of the query inside the
        // error.
        EXPECT_EQ(error.userInfo().value(HTTPResponseStatusCodeKey).toInt(), 503) << c.name;
        ASSERT_EQ(server.requestCount(), 1) << c.name;
        EXPECT_EQ(server.requests().first().path, "/urls.json") << c.name;
    }
    EXPECT_EQ(QVRContentManager::sharedInstance(), nullptr);
}
