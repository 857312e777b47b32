/*
 * Tests the content manager's catalogue and guide calls through real HTTP exchanges with a fixture
 * server. A test loads the configuration first, because there is no manager before that, then sets
 * the server's answers and starts a call whose result an Outcome collects while the event loop
 * turns. The server's request log then shows which pages, parameters and headers were sent. Many
 * tests also check that requestResponses() is empty at the end, so that finished or failed lists
 * leave no partial results behind.
 */
#include "core/content/QVRContentManager.h"

#include "core/model/QVREpisode.h"
#include "core/model/QVRSeries.h"
#include "tests/core/CatalogueFixture.h"

using Records = QVRContentManager::Records;

namespace {

// Gives one entry for each record, in order. A record that is not a series or has no ID becomes -1
// and isn't skipped, so the positions still match: IDs 3, nil and nil give 3, -1, -1.
QList<qint64> seriesIDs(const Records& records) {
    QList<qint64> ids;
    for (const auto& record : records) {
        const auto series = std::dynamic_pointer_cast<QVRSeries>(record);
        ids.append(series && series->seriesID() ? *series->seriesID() : -1);
    }
    return ids;
}

// The IDs expected from a service that numbers its records from zero: range(3) is 0, 1, 2 and
// range(0) is empty.
QList<qint64> range(int count) {
    QList<qint64> ids;
    for (int i = 0; i < count; ++i)
        ids.append(i);
    return ids;
}

} // namespace

class ContentManager : public CatalogueFixture {};

TEST_F(ContentManager, SharedInstanceOnlyOnceConfigured) {
    EXPECT_EQ(QVRContentManager::sharedInstance(), nullptr);
    // Asking for the manager too early gives nil and must not start a load by itself.
    EXPECT_EQ(server.requestCount(), 0);

    loadConfiguration();
    QVRContentManager* manager = QVRContentManager::sharedInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, QVRContentManager::sharedInstance());
    EXPECT_EQ(manager->cmsDataManager()->baseURL().toString(), server.baseURL() + "/cms/");
    EXPECT_EQ(manager->epgDataManager()->baseURL().toString(), server.baseURL() + "/epg/");
    // Descriptors are counted to show that each client gets its own set once; registering them
    // twice would raise the numbers.
    EXPECT_EQ(manager->cmsDataManager()->responseDescriptors().size(), 7);
    EXPECT_EQ(manager->epgDataManager()->responseDescriptors().size(), 1);
}

TEST_F(ContentManager, RequestIdentifiersAreFreshUUIDs) {
    const QString a = QVRContentManager::uuid();
    const QString b = QVRContentManager::uuid();
    // 32 hexadecimal digits and four hyphens. The form with braces would have 38 characters and
    // would still parse below, so the length is what rules it out.
    EXPECT_EQ(a.size(), 36);
    EXPECT_NE(a, b);
    EXPECT_FALSE(QUuid::fromString(a).isNull());
}

// Lists are fetched in pages of at most 25, one after another. The chain ends when the wanted
// count is reached or a page comes back shorter than asked for; a count of 0 means everything.
TEST_F(ContentManager, Paging) {
    struct Case {
        quint32 count;
        int onService;
        QList<QPair<int, int>> pages; // ("count", "start") sent
        int delivered;
    };
    // With 60 records the pages hold 25, 25 and 10, and the short one ends the list. With exactly
    // 50 a third, empty page is needed, since a full page doesn't show that it was the last. A
    // count of 30 asks for 25 and then only 5. A count of 26 with 25 on the service asks for one
    // more record, gets none and still succeeds with 25.
    const Case cases[] = {
        {0, 60, {{25, 0}, {25, 25}, {25, 50}}, 60},
        {0, 50, {{25, 0}, {25, 25}, {25, 50}}, 50},
        {0, 0, {{25, 0}}, 0},
        {0, 24, {{25, 0}}, 24},
        {30, 20, {{25, 0}}, 20},
        {25, 100, {{25, 0}}, 25},
        {30, 100, {{25, 0}, {5, 25}}, 30},
        {50, 100, {{25, 0}, {25, 25}}, 50},
        {51, 100, {{25, 0}, {25, 25}, {1, 50}}, 51},
        {26, 25, {{25, 0}, {1, 25}}, 25},
        {6, 100, {{6, 0}}, 6},
        {1, 100, {{1, 0}}, 1},
    };
    loadConfiguration();
    for (const Case& c : cases) {
        // The log and the answers are set anew for each case, so the pages compared below belong
        // to this call alone.
        server.clearRequests();
        serveList("/cms/series", c.onService, seriesRecord);
        Outcome<Records> outcome;
        content().getSeriesWithCount(c.count, QVRSeriesFilterNone, QString(), outcome.onSuccess(),
                                     outcome.onFailure());
        ASSERT_TRUE(outcome.wait());
        const QString label =
            QStringLiteral("count %1, %2 on the service").arg(c.count).arg(c.onService);
        EXPECT_EQ(outcome.successes, 1) << qPrintable(label);
        EXPECT_EQ(pagesAskedFor("/cms/series"), c.pages) << qPrintable(label);
        // Compares order as well as number, so pages joined in the wrong order or delivered twice
        // would fail.
        EXPECT_EQ(seriesIDs(outcome.value), range(c.delivered)) << qPrintable(label);
        for (const FixtureServer::Request& request : server.requestsTo("/cms/series")) {
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.header("auth_token"), TestSettings::defaults().catalogueClientToken);
        }
        EXPECT_TRUE(content().requestResponses().isEmpty()) << qPrintable(label);
    }
}

// A list is delivered whole or not at all: when the second page fails, the 25 records already
// received are dropped and only the failure block runs.
TEST_F(ContentManager, SecondPageFailureDropsTheFirst) {
    loadConfiguration();
    serveList("/cms/series", 60, seriesRecord);
    // The two queued answers come ahead of the standing list. The first must hold a full 25
    // records, or the chain would end there and never ask for the page that fails.
    server.enqueue("/cms/series",
                   FixtureServer::Response::json(QJsonDocument(QJsonArray([] {
                                                     QJsonArray page;
                                                     for (int i = 0; i < 25; ++i)
                                                         page.append(seriesRecord(i));
                                                     return page;
                                                 }()))
                                                     .toJson()));
    server.enqueue("/cms/series", FixtureServer::Response::text("down", 500));

    Outcome<Records> outcome;
    content().getSeriesWithCount(0, QVRSeriesFilterNone, QString(), outcome.onSuccess(),
                                 outcome.onFailure());
    ASSERT_TRUE(outcome.wait());
    // Leaves time for a second callback, so the counts below would catch a success reported after
    // the failure.
    spinEventLoop(50);
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error.domain(), ObjectMappingErrorDomain);
    EXPECT_EQ(outcome.error.code(), NSURLErrorBadServerResponse);
    EXPECT_EQ(outcome.error.userInfo().value(HTTPResponseStatusCodeKey).toInt(), 500);
    // Two requests mean that the failed page was not tried again and no third page was asked for.
    EXPECT_EQ(server.requestsTo("/cms/series").size(), 2);
    EXPECT_TRUE(content().requestResponses().isEmpty());
}

// Runs two chains through one manager at the same time. Their partial results must be kept apart
// for each call, or records of one list would turn up in the other.
TEST_F(ContentManager, TwoListsAtOnceKeepTheirOwnResults) {
    loadConfiguration();
    // Each page is late, so the two chains interleave.
    server.on("/cms/series", [](const FixtureServer::Request& request) {
        const int start = request.form().queryItemValue("start").toInt();
        QJsonArray page;
        // Forty series make pages of 25 and 15.
        for (int i = start; i < std::min(40, start + 25); ++i)
            page.append(seriesRecord(i));
        FixtureServer::Response response =
            FixtureServer::Response::json(QJsonDocument(page).toJson());
        // The delays differ from those of the episodes, so the pages of the two lists don't arrive
        // in step.
        response.delayMs = 30;
        return response;
    });
    server.on("/cms/episode", [](const FixtureServer::Request& request) {
        const int start = request.form().queryItemValue("start").toInt();
        QJsonArray page;
        // Fifty-five episodes make pages of 25, 25 and 5, one more than the series need. Their IDs
        // start at 1000 and so can't be taken for series IDs.
        for (int i = start; i < std::min(55, start + 25); ++i)
            page.append(QJsonObject{{"episodeID", 1000 + i}});
        FixtureServer::Response response =
            FixtureServer::Response::json(QJsonDocument(page).toJson());
        response.delayMs = 20;
        return response;
    });

    Outcome<Records> series;
    Outcome<Records> episodes;
    content().getSeriesWithCount(0, QVRSeriesFilterNone, QString(), series.onSuccess(),
                                 series.onFailure());
    content().getEpisodesWithCount(0, QVREpisodeFilterSeason, "9", episodes.onSuccess(),
                                   episodes.onFailure());
    EXPECT_EQ(content().requestResponses().size(), 0); // nothing has arrived yet
    ASSERT_TRUE(waitFor([&] { return series.done() && episodes.done(); }));
    EXPECT_EQ(seriesIDs(series.value), range(40));
    // Fatal on a mismatch, because the loop below reads all 55 positions.
    ASSERT_EQ(episodes.value.size(), 55);
    for (int i = 0; i < 55; ++i)
        EXPECT_EQ(std::dynamic_pointer_cast<QVREpisode>(episodes.value.at(i))->episodeID(),
                  1000 + i);
    // The filter has to be repeated on each page; if it were sent only with the first, the later
    // pages would come from a different list.
    for (const FixtureServer::Request& request : server.requestsTo("/cms/episode"))
        EXPECT_EQ(request.form().queryItemValue("filter_value"), "9");
    EXPECT_TRUE(content().requestResponses().isEmpty());
}

// A service that answers every request with the same full page never gives the short page that
// ends a list. The page limit stops the chain, and the call then fails without delivering the
// repeated records.
TEST_F(ContentManager, ServiceIgnoringStartEndsAfterTheCap) {
    loadConfiguration();
    serveList("/cms/series", 100, seriesRecord);
    server.on("/cms/series", [](const FixtureServer::Request&) {
        QJsonArray page;
        for (int i = 0; i < 25; ++i)
            page.append(seriesRecord(i));
        return FixtureServer::Response::json(QJsonDocument(page).toJson());
    });
    Outcome<Records> outcome;
    content().getSeriesWithCount(0, QVRSeriesFilterNone, QString(), outcome.onSuccess(),
                                 outcome.onFailure());
    // The pages are fetched one after another up to the limit, so this wait is far longer than the
    // usual one.
    ASSERT_TRUE(outcome.wait(60000));
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_EQ(outcome.error.domain(), QVRContentErrorDomain);
    EXPECT_EQ(outcome.error.code(), QVRContentErrorTooManyPages);
    EXPECT_EQ(server.requestsTo("/cms/series").size(), QVRContentManager::maximumPages);
    // Starts count from zero, so the last page begins one page before the limit: with 25 to a
    // page, the third one starts at 50.
    EXPECT_EQ(pagesAskedFor("/cms/series").constLast().second,
              (QVRContentManager::maximumPages - 1) * QVRContentManager::pageSize);
    EXPECT_TRUE(content().requestResponses().isEmpty());
}

TEST_F(ContentManager, Filters) {
    using Call = void (QVRContentManager::*)(
        quint32, int, const QString&, QVRContentManager::Success, QVRContentManager::Failure);
    // A pointer to the member function lets one loop drive the three list calls, which share a
    // signature. The filter is a plain int so that values outside the enumerations can be passed
    // as well.
    struct Case {
        const char* path;
        Call call;
        int filter;
        QString value;
        const char* filterSent;      // nullptr: no "filter"
        const char* filterValueSent; // nullptr: no "filter_value"
    };
    // The filters fall into three groups. Those by channel, series or season send a name and a
    // value. Most seen and most recent send only the name, even when the caller passes "x" as a
    // value. No filter, or a number the call doesn't know such as 4, -1 or 6, sends neither and
    // still gives an ordinary list. The ID 4294967297 is beyond 32 bits and has to arrive with all
    // its digits.
    const Case cases[] = {
        {"series", &QVRContentManager::getSeriesWithCount, QVRSeriesFilterNone, "x", nullptr,
         nullptr},
        {"series",
         &QVRContentManager::getSeriesWithCount,
         QVRSeriesFilterMostSeen,
         {},
         "most_seen",
         nullptr},
        {"series", &QVRContentManager::getSeriesWithCount, QVRSeriesFilterMostRecent, "x",
         "most_recent", nullptr},
        {"series", &QVRContentManager::getSeriesWithCount, QVRSeriesFilterChannel, "qvr2",
         "channel", "qvr2"},
        {"series", &QVRContentManager::getSeriesWithCount, 4, "x", nullptr, nullptr},
        {"series", &QVRContentManager::getSeriesWithCount, -1, "x", nullptr, nullptr},
        {"season", &QVRContentManager::getSeasonsWithCount, QVRSeasonFilterSeries, "12",
         "series_id", "12"},
        {"season", &QVRContentManager::getSeasonsWithCount, 2, "12", nullptr, nullptr},
        {"episode",
         &QVRContentManager::getEpisodesWithCount,
         QVREpisodeFilterMostSeen,
         {},
         "most_seen",
         nullptr},
        {"episode",
         &QVRContentManager::getEpisodesWithCount,
         QVREpisodeFilterMostRecent,
         {},
         "most_recent",
         nullptr},
        {"episode", &QVRContentManager::getEpisodesWithCount, QVREpisodeFilterChannel, "3",
         "channel", "3"},
        {"episode", &QVRContentManager::getEpisodesWithCount, QVREpisodeFilterSeries, "4294967297",
         "series_id", "4294967297"},
        {"episode", &QVRContentManager::getEpisodesWithCount, QVREpisodeFilterSeason, "",
         "season_id", ""},
        {"episode", &QVRContentManager::getEpisodesWithCount, 6, "x", nullptr, nullptr},
    };
    loadConfiguration();
    for (const Case& c : cases) {
        const QString path = QStringLiteral("/cms/") + c.path;
        server.clearRequests();
        // An empty page ends the list at once, which is why exactly one request is expected.
        server.on(path, FixtureServer::Response::json("[]"));
        Outcome<Records> outcome;
        (content().*c.call)(10, c.filter, c.value, outcome.onSuccess(), outcome.onFailure());
        ASSERT_TRUE(outcome.wait());
        const QString label = QStringLiteral("%1 filter %2").arg(c.path).arg(c.filter);
        ASSERT_EQ(server.requestsTo(path).size(), 1) << qPrintable(label);
        const QUrlQuery form = server.requestsTo(path).first().form();
        EXPECT_EQ(form.queryItemValue("count"), "10") << qPrintable(label);
        // Presence is checked apart from the value, because queryItemValue() returns an empty
        // string for a missing item too.
        EXPECT_EQ(form.hasQueryItem("filter"), c.filterSent != nullptr) << qPrintable(label);
        if (c.filterSent)
            EXPECT_EQ(form.queryItemValue("filter"), c.filterSent) << qPrintable(label);
        EXPECT_EQ(form.hasQueryItem("filter_value"), c.filterValueSent != nullptr)
            << qPrintable(label);
        if (c.filterValueSent)
            EXPECT_EQ(form.queryItemValue("filter_value"), c.filterValueSent) << qPrintable(label);
    }
}

// A filter that needs a value fails when the value is null. Leaving the filter out would quietly
// give the caller an unfiltered list.
TEST_F(ContentManager, FilterWithoutItsValueFails) {
    loadConfiguration();
    struct Case {
        std::function<void(QVRContentManager&, Outcome<Records>&)> call;
    };
    // Covers the filters that send a value, for all three list calls, both with no limit and with
    // a count of 5.
    const Case cases[] = {
        {[](QVRContentManager& m, Outcome<Records>& o) {
            m.getSeriesWithCount(0, QVRSeriesFilterChannel, QString(), o.onSuccess(),
                                 o.onFailure());
        }},
        {[](QVRContentManager& m, Outcome<Records>& o) {
            m.getSeasonsWithCount(0, QVRSeasonFilterSeries, QString(), o.onSuccess(),
                                  o.onFailure());
        }},
        {[](QVRContentManager& m, Outcome<Records>& o) {
            m.getEpisodesWithCount(0, QVREpisodeFilterSeason, QString(), o.onSuccess(),
                                   o.onFailure());
        }},
        {[](QVRContentManager& m, Outcome<Records>& o) {
            m.getEpisodesWithCount(5, QVREpisodeFilterSeries, QString(), o.onSuccess(),
                                   o.onFailure());
        }},
        {[](QVRContentManager& m, Outcome<Records>& o) {
            m.getEpisodesWithCount(5, QVREpisodeFilterChannel, QString(), o.onSuccess(),
                                   o.onFailure());
        }},
    };
    // Loading the configuration already sent requests, so the count is compared with this one and
    // not with zero.
    const int before = server.requestCount();
    for (const Case& c : cases) {
        Outcome<Records> outcome;
        c.call(content(), outcome);
        EXPECT_FALSE(outcome.done()); // reported from the event loop, like a failed request
        ASSERT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.successes, 0);
        EXPECT_EQ(outcome.error.domain(), QVRContentErrorDomain);
        EXPECT_EQ(outcome.error.code(), QVRContentErrorMissingValue);
    }
    EXPECT_EQ(server.requestCount(), before);
    // Without blocks nothing is called, and nothing breaks.
    content().getSeriesWithCount(0, QVRSeriesFilterChannel, QString(), nullptr, nullptr);
    spinEventLoop(20);
}

// Calls for a single item and for the channels make one GET without paging, unlike the lists,
// which are sent as POST.
TEST_F(ContentManager, SingleItemsAndChannels) {
    loadConfiguration();
    // The answers differ in shape on purpose: a bare object, an array of one and an empty array.
    // All of them are delivered as a list, and the empty one is a success with no records, not an
    // error.
    server.on("/cms/series/42", FixtureServer::Response::json(R"({"seriesID": 42})"));
    server.on("/cms/season/7", FixtureServer::Response::json(R"([{"seasonID": 7}])"));
    server.on("/cms/episode/4294967297", FixtureServer::Response::json(R"([])"));
    server.on("/cms/channel",
              FixtureServer::Response::json(R"([{"channelID": "1"}, {"channelID": "2"}])"));
    struct Case {
        std::function<void(QVRContentManager&, Outcome<Records>&)> call;
        const char* path;
        int records;
    };
    const Case cases[] = {
        {[](QVRContentManager& m, Outcome<Records>& o) {
             m.getContentOfType(QVRContentTypeSeries, 42, o.onSuccess(), o.onFailure());
         },
         "/cms/series/42", 1},
        {[](QVRContentManager& m, Outcome<Records>& o) {
             m.getContentOfType(QVRContentTypeSeason, 7, o.onSuccess(), o.onFailure());
         },
         "/cms/season/7", 1},
        {[](QVRContentManager& m, Outcome<Records>& o) {
             m.getContentOfType(QVRContentTypeEpisode, 4294967297LL, o.onSuccess(), o.onFailure());
         },
         "/cms/episode/4294967297", 0},
        {[](QVRContentManager& m, Outcome<Records>& o) {
             // The 40 must not appear in the request, and both channels are delivered.
             m.getChannelsWithCount(40, o.onSuccess(), o.onFailure());
         },
         "/cms/channel", 2},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        Outcome<Records> outcome;
        c.call(content(), outcome);
        ASSERT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.successes, 1) << c.path;
        EXPECT_EQ(outcome.value.size(), c.records) << c.path;
        // Fatal on a mismatch, because the first request is read next.
        ASSERT_EQ(server.requestCount(), 1) << c.path;
        const FixtureServer::Request request = server.requests().first();
        EXPECT_EQ(request.method, "GET") << c.path;
        EXPECT_EQ(request.path, c.path);
        // No parameters: the channel list carries no "count" whatever the caller passes.
        EXPECT_TRUE(request.query.isEmpty()) << c.path;
        EXPECT_TRUE(request.body.isEmpty()) << c.path;
        EXPECT_EQ(request.header("auth_token"), TestSettings::defaults().catalogueClientToken);
    }

    Outcome<Records> unknown;
    // There is no content type 3, so no path can be built. The call still answers through its
    // failure block, like the others.
    content().getContentOfType(3, 1, unknown.onSuccess(), unknown.onFailure());
    ASSERT_TRUE(unknown.wait());
    EXPECT_EQ(unknown.error.code(), QVRContentErrorInvalidArgument);
}

// The guide's start time is part of the path, while the duration and the channels are query items.
TEST_F(ContentManager, GuidePaths) {
    struct Case {
        double start;
        QStringList channels;
        const char* path;
        const char* channelsSent; // nullptr: no "channels"
    };
    // The start is cut towards zero to whole seconds: -5.5 becomes -5, where rounding down would
    // give -6, and 0.4 becomes 0. Several channels are joined with commas, and an empty list
    // leaves the parameter out altogether.
    const Case cases[] = {
        {1700000000.75, {"3"}, "/epg/1700000000", "3"},
        {1700000000.0, {"qvr1"}, "/epg/1700000000", "qvr1"},
        {-5.5, {"3"}, "/epg/-5", "3"},
        {0.4, {"3"}, "/epg/0", "3"},
        // Past 2038: 64-bit seconds.
        {4102444800.9, {"3"}, "/epg/4102444800", "3"},
        {1700000000.0, {}, "/epg/1700000000", nullptr},
        {1700000000.0, {"1", "2"}, "/epg/1700000000", "1,2"},
    };
    loadConfiguration();
    // Answers on any path, so a wrongly built one shows up in the path comparison below and not as
    // a failed call.
    server.setFallback(
        [](const FixtureServer::Request&) { return FixtureServer::Response::json("[]"); });
    for (const Case& c : cases) {
        server.clearRequests();
        Outcome<Records> outcome;
        content().getEPGForChannels(c.channels, c.start, 3600, outcome.onSuccess(),
                                    outcome.onFailure());
        ASSERT_TRUE(outcome.wait());
        ASSERT_EQ(server.requestCount(), 1) << c.path;
        const FixtureServer::Request request = server.requests().first();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.query.queryItemValue("duration"), "3600") << c.path;
        EXPECT_EQ(request.query.hasQueryItem("channels"), c.channelsSent != nullptr) << c.path;
        // The comma may travel percent-encoded. Full decoding makes "1,2" compare equal in either
        // form.
        if (c.channelsSent)
            EXPECT_EQ(request.query.queryItemValue("channels", QUrl::FullyDecoded), c.channelsSent)
                << c.path;
        EXPECT_EQ(request.header("auth_token"), TestSettings::defaults().catalogueClientToken);
    }

    // Cleared once for all the calls below, so the final check proves that none of them reached
    // the server.
    server.clearRequests();
    // Neither NaN nor infinity can be turned into whole seconds, so they have to be caught before
    // the conversion.
    for (double bad : {std::nan(""), HUGE_VAL}) {
        Outcome<Records> outcome;
        content().getEPGForChannels({"3"}, bad, 3600, outcome.onSuccess(), outcome.onFailure());
        ASSERT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.error.code(), QVRContentErrorInvalidArgument);
    }
    // A null channel name counts as a missing value, whereas the empty list above is allowed.
    Outcome<Records> nilChannel;
    content().getEPGForChannels({QString()}, 1700000000, 3600, nilChannel.onSuccess(),
                                nilChannel.onFailure());
    ASSERT_TRUE(nilChannel.wait());
    EXPECT_EQ(nilChannel.error.code(), QVRContentErrorMissingValue);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ContentManager, BadPagesFailOrMapWhatTheyCan) {
    struct Case {
        const char* body;
        int status;
        int records; // -1: fails
        qint64 code; // of the failure, in the mapping domain
    };
    // A body that isn't JSON can't be parsed, and a lone string parses but can't be mapped. A bare
    // object counts as a list of one. In the array of four, the number 17 is skipped while the
    // three objects each give a record, even those whose fields can't be used. A 404 fails
    // although its body is a valid object.
    const Case cases[] = {
        {"<html>maintenance</html>", 200, -1, ObjectMappingErrorUnparsableBody},
        {"", 200, -1, ObjectMappingErrorUnparsableBody},
        {"\"series\"", 200, -1, ObjectMappingErrorUnmappableRepresentation},
        {R"({"seriesID": 3, "seriesTitle": "Alone"})", 200, 1, 0},
        {R"([{"seriesID": "3"}, {"seriesID": {"id": 3}}, 17, {"seriesTitle": 5}])", 200, 3, 0},
        {R"({"error": "gone"})", 404, -1, ObjectMappingErrorBadServerResponse},
    };
    loadConfiguration();
    for (const Case& c : cases) {
        server.on("/cms/series", FixtureServer::Response::json(c.body, c.status));
        Outcome<Records> outcome;
        content().getSeriesWithCount(0, QVRSeriesFilterNone, QString(), outcome.onSuccess(),
                                     outcome.onFailure());
        ASSERT_TRUE(outcome.wait());
        if (c.records < 0) {
            EXPECT_EQ(outcome.error.domain(), ObjectMappingErrorDomain) << c.body;
            EXPECT_EQ(outcome.error.code(), c.code) << c.body;
            // The status is attached to mapping failures as well, so a bad body sent with 200 can
            // be told from an error status.
            EXPECT_EQ(outcome.error.userInfo().value(HTTPResponseStatusCodeKey).toInt(), c.status);
            continue;
        }
        EXPECT_EQ(outcome.value.size(), c.records) << c.body;
    }
    // Fields of the wrong type stay nil; numeric text still converts.
    server.on("/cms/series",
              FixtureServer::Response::json(
                  R"([{"seriesID": "3"}, {"seriesID": {"id": 3}}, {"seriesTitle": 5}])"));
    Outcome<Records> outcome;
    content().getSeriesWithCount(0, QVRSeriesFilterNone, QString(), outcome.onSuccess(),
                                 outcome.onFailure());
    ASSERT_TRUE(outcome.wait());
    ASSERT_EQ(outcome.value.size(), 3);
    // Only the textual "3" converts to an ID. The nested object and the missing key both leave it
    // nil, which seriesIDs() shows as -1.
    EXPECT_EQ(seriesIDs(outcome.value), (QList<qint64>{3, -1, -1}));
    // The conversion works the other way too: a number becomes the text of a title.
    EXPECT_EQ(std::dynamic_pointer_cast<QVRSeries>(outcome.value.at(2))->seriesTitle(), "5");
}

TEST_F(ContentManager, NoUsableAddressesFailWithBadURL) {
    // Has to come before loadConfiguration(), which reads it. One address is missing and the other
    // is only a relative path, and neither can give a request a host.
    serveConfiguration(server.baseURL(),
                       {{"serviceURL", QJsonValue::Null}, {"serviceEPGURL", "epg/"}});
    loadConfiguration();
    // The first three calls use the catalogue address and the last uses the guide address, so both
    // clients are tried.
    const std::function<void(QVRContentManager&, Outcome<Records>&)> calls[] = {
        [](QVRContentManager& m, Outcome<Records>& o) {
            m.getSeriesWithCount(0, 0, QString(), o.onSuccess(), o.onFailure());
        },
        [](QVRContentManager& m, Outcome<Records>& o) {
            m.getChannelsWithCount(0, o.onSuccess(), o.onFailure());
        },
        [](QVRContentManager& m, Outcome<Records>& o) {
            m.getContentOfType(QVRContentTypeEpisode, 5, o.onSuccess(), o.onFailure());
        },
        [](QVRContentManager& m, Outcome<Records>& o) {
            m.getEPGForChannels({"1"}, 1700000000, 60, o.onSuccess(), o.onFailure());
        },
    };
    const int before = server.requestCount();
    for (const auto& call : calls) {
        Outcome<Records> outcome;
        call(content(), outcome);
        ASSERT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.error.domain(), NSURLErrorDomain);
        EXPECT_EQ(outcome.error.code(), NSURLErrorBadURL);
    }
    // The failure comes from building the address, so nothing may have been sent, not even to the
    // fixture server.
    EXPECT_EQ(server.requestCount(), before);
}

// A reload during a running list replaces the clients but doesn't cancel the list. The page under
// way finishes on the old service, and the following ones are asked of the new one.
TEST_F(ContentManager, RunningListGoesOnThroughTheNewClient) {
    FixtureServer other;
    loadConfiguration();
    serveList("/cms/series", 60, seriesRecord);
    other.on("/cms/series", [](const FixtureServer::Request& request) {
        const int start = request.form().queryItemValue("start").toInt();
        QJsonArray page;
        for (int i = start; i < std::min(60, start + 25); ++i)
            page.append(seriesRecord(i));
        return FixtureServer::Response::json(QJsonDocument(page).toJson());
    });
    // The first page is late; the configuration moves to the other service meanwhile.
    FixtureServer::Response late = FixtureServer::Response::json([] {
        QJsonArray page;
        for (int i = 0; i < 25; ++i)
            page.append(seriesRecord(i));
        return QJsonDocument(page).toJson();
    }());
    // Long enough for the second configuration to load before the first page arrives, which the
    // empty requestResponses() check below confirms.
    late.delayMs = 200;
    server.enqueue("/cms/series", late);

    Outcome<Records> outcome;
    content().getSeriesWithCount(0, QVRSeriesFilterNone, QString(), outcome.onSuccess(),
                                 outcome.onFailure());
    // The first page has to be requested from the old service before the addresses change;
    // otherwise the whole list might go to the new one.
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/cms/series").size() == 1; }));
    serveConfiguration(other.baseURL());
    loadConfiguration();
    EXPECT_EQ(content().cmsDataManager()->baseURL().toString(), other.baseURL() + "/cms/");
    EXPECT_EQ(content().requestResponses().size(), 0);

    ASSERT_TRUE(outcome.wait());
    // The old service gave records 0 to 24 and the new one 25 to 59, joined without a gap or a
    // repeat.
    EXPECT_EQ(seriesIDs(outcome.value), range(60));
    EXPECT_EQ(server.requestsTo("/cms/series").size(), 1);
    // Both services number their records alike, so only the request counts show the change: one
    // page from the old service, then the pages starting at 25 and 50 from the new one.
    EXPECT_EQ(other.requestsTo("/cms/series").size(), 2);
}
