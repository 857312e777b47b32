/*
 * Runs the demo service in the test process, sends it real HTTP requests for lists, single items,
 * the guide and pictures, and compares the answers with a Catalogue built here. That comparison
 * holds only while the service, started with default options, builds the same catalogue as the
 * local one. The route tests share a fixture that starts a service per test and a helper that
 * turns an asynchronous request into a status and a body. The last test goes through the client's
 * own model classes instead, which find the service through global settings that must be put back
 * afterwards.
 */
#include "tools/demo-service/CatalogueRoutes.h"

#include "core/config/QVRSettingsManager.h"
#include "core/content/QVRContentManager.h"
#include "core/model/QVREPG.h"
#include "core/model/QVREpisode.h"
#include "core/model/QVRSeason.h"
#include "core/model/QVRSeries.h"
#include "platform/net/HTTPClient.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"
#include "tools/demo-service/Catalogue.h"
#include "tools/demo-service/DemoService.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// Status stays 0 when no HTTP reply arrived. A body that isn't JSON, or holds the other JSON kind,
// reads as an empty array or object, so the status is what tells an empty page from an error.
struct Answer {
    int status = 0;
    QByteArray body;
    QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
};

// A record without the key, or with a value that isn't a number, gives 0 instead of being left
// out, so the list keeps the length and order of the records and a comparison still shows the bad
// one.
QList<qint64> idsOf(const QJsonArray& records, const char* key) {
    QList<qint64> ids;
    for (const QJsonValue& record : records)
        ids.append(record.toObject().value(key).toInteger());
    return ids;
}

} // namespace

// GoogleTest builds a new fixture for each test, so every test gets its own service and reference
// catalogue and none depends on what another one requested.
class CatalogueRoutesTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test goes on to use a
    // service that isn't listening.
    void SetUp() override {
        service = std::make_unique<DemoService>(TestSettings::defaults(), DemoService::Options{});
        ASSERT_TRUE(service->listen());
    }

    // Sends one request and returns when one of the two callbacks has set the flag. An HTTP error
    // status arrives through the error callback and is returned like any other answer, which lets
    // tests compare 400, 401 and 404 directly.
    Answer fetch(const QString& method, const QString& path, const QVariantMap& parameters = {},
                 bool withToken = true) {
        HTTPClient client{QUrl(service->baseURL())};
        // The token comes from the same default settings that the service was started with, so the
        // two sides agree. Leaving the header out is how tests check for 401.
        if (withToken)
            client.setDefaultHeader("auth_token", TestSettings::defaults().catalogueClientToken);
        Answer answer;
        bool done = false;
        HTTPClient::enqueueRequest(
            client.requestWithMethod(method, path, parameters),
            [&](const HTTPResponse& response, const QByteArray& body) {
                answer = {response.statusCode, body};
                done = true;
            },
            [&](const Error& error) {
                // The error carries the reply's status and body in its user info. If there was no
                // reply the missing value converts to 0, which matches no status a test expects.
                answer = {error.userInfo().value(HTTPResponseStatusCodeKey).toInt(),
                          error.userInfo().value(HTTPResponseBodyKey).toByteArray()};
                done = true;
            });
        // This has to be EXPECT, because the ASSERT macros return without a value and can't be
        // used in a function that returns an Answer. On a timeout the test is marked failed and
        // the caller gets status 0.
        EXPECT_TRUE(waitFor([&] { return done; }, 20000));
        return answer;
    }

    // The size must equal that of the service's default catalogue, and the seed is left at its
    // default for the same reason. Otherwise ids, orders and counts taken from here would not
    // match the replies.
    const Catalogue reference{150};
    std::unique_ptr<DemoService> service;
};

TEST_F(CatalogueRoutesTest, EpisodesPageByCountAndStart) {
    const Answer first = fetch("POST", "/cms/episode", {{"count", 25}, {"start", 0}});
    const Answer second = fetch("POST", "/cms/episode", {{"count", 25}, {"start", 25}});
    ASSERT_EQ(first.status, 200);
    ASSERT_EQ(second.status, 200);
    // The two pages joined must equal the first 50 episodes in catalogue order, so a record
    // repeated or lost at the border between 24 and 25 would show.
    QList<qint64> expected;
    for (int i = 0; i < 50; ++i)
        expected.append(reference.episodes().at(i).id);
    EXPECT_EQ(idsOf(first.array(), "episodeID") + idsOf(second.array(), "episodeID"), expected);

    // With 150 series the page starts at 145 and only 145 to 149 are left, so 5 records come back
    // although 25 were asked for. A start of 150 is just past the end and gives an empty page.
    const int total = int(reference.series().size());
    const Answer tail = fetch("POST", "/cms/series", {{"count", 25}, {"start", total - 5}});
    EXPECT_EQ(tail.array().size(), 5);
    EXPECT_EQ(fetch("POST", "/cms/series", {{"count", 25}, {"start", total}}).array().size(), 0);
    EXPECT_EQ(fetch("POST", "/cms/series").array().size(), 25); // 25 from 0 by default

    // Starts as far out as 64 bits go give empty pages, not a wrapped sum.
    for (const qint64 start :
         {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max() - 500}) {
        // Adding the count to either start passes the largest 64-bit value: the second one would
        // end 500 above it. The service therefore has to compare the start with the list size
        // before it adds anything.
        const Answer far = fetch("POST", "/cms/episode", {{"count", 1000}, {"start", start}});
        EXPECT_EQ(far.status, 200) << start;
        EXPECT_TRUE(far.array().isEmpty()) << start;
    }
}

// Checks each filter in two ways: the number of records, and that every record returned carries
// the value filtered on. Either check alone would miss something, since an empty answer passes the
// second one.
TEST_F(CatalogueRoutesTest, Filters) {
    const Catalogue::Series& some = reference.series().at(7);
    // firstSeason is a position in seasons(), not a season id.
    const Catalogue::Season& firstSeason = reference.seasons().at(some.firstSeason);
    struct Case {
        const char* path;
        QVariantMap parameters;
        const char* key;  // every record's field that the filter fixes
        QJsonValue value; // its value
        // A value of -1 means that the number isn't fixed here and the answer only has to be
        // non-empty.
        int records;
    };
    // Expected numbers are capped by the count of 100 sent with every case, so the 100 for BARN
    // means a full page, not the channel's total. A well-formed series id or a channel that
    // matches nothing is an empty page with status 200, whereas a malformed id is refused with
    // 400.
    const Case cases[] = {
        {"/cms/series",
         {{"filter", "channel"}, {"filter_value", "NYHETER"}},
         "channelID",
         "NYHETER",
         int(std::min<qsizetype>(100, reference.seriesList("channel", "NYHETER")->size()))},
        {"/cms/season",
         {{"filter", "series_id"}, {"filter_value", QString::number(some.id)}},
         "seriesID",
         some.id,
         some.seasonCount},
        {"/cms/episode",
         {{"filter", "season_id"}, {"filter_value", QString::number(firstSeason.id)}},
         "seasonID",
         firstSeason.id,
         firstSeason.episodeCount},
        {"/cms/episode",
         {{"filter", "series_id"}, {"filter_value", QString::number(some.id)}},
         "seriesID",
         some.id,
         -1},
        {"/cms/episode",
         {{"filter", "channel"}, {"filter_value", "BARN"}},
         "channelID",
         "BARN",
         100},
        {"/cms/season", {{"filter", "series_id"}, {"filter_value", "999"}}, "seriesID", 999, 0},
        {"/cms/episode", {{"filter", "channel"}, {"filter_value", "nope"}}, "channelID", "nope", 0},
    };
    for (const Case& c : cases) {
        QVariantMap parameters = c.parameters;
        // Replaces the default page of 25, so that the longer lists are tested up to 100 records.
        parameters.insert("count", 100);
        const Answer answer = fetch("POST", c.path, parameters);
        ASSERT_EQ(answer.status, 200) << c.path;
        const QJsonArray records = answer.array();
        if (c.records >= 0)
            EXPECT_EQ(records.size(), c.records) << c.path << " " << c.key;
        else
            EXPECT_GT(records.size(), 0);
        for (const QJsonValue& record : records)
            EXPECT_EQ(record.toObject().value(c.key), c.value) << c.path << " " << c.key;
    }

    // The seasons of a series come in order of their number.
    const Answer seasons = fetch(
        "POST", "/cms/season", {{"filter", "series_id"}, {"filter_value", some.id}, {"count", 25}});
    // Season numbers start at 1 and have no holes, so the record at position 0 must be season 1,
    // the next one season 2, and so on.
    for (int i = 0; i < seasons.array().size(); ++i)
        EXPECT_EQ(seasons.array().at(i).toObject().value("seasonNumber").toInt(), i + 1);
}

// Compares the first 30 records of each ranked list with the ranking that the reference catalogue
// computes, then checks the dates themselves, because the first comparison would also pass if both
// sides ranked wrongly in the same way.
TEST_F(CatalogueRoutesTest, MostSeenAndMostRecent) {
    struct Case {
        const char* path;
        const char* filter;
        // Positions in the catalogue's series or episode list, best ranked first. They have to be
        // turned into ids before they can be compared with a reply.
        QList<int> order;
        const char* key;
    };
    const Case cases[] = {
        {"/cms/series", "most_seen", *reference.seriesList("most_seen", {}), "seriesID"},
        {"/cms/series", "most_recent", *reference.seriesList("most_recent", {}), "seriesID"},
        {"/cms/episode", "most_seen", *reference.episodeList("most_seen", {}), "episodeID"},
        {"/cms/episode", "most_recent", *reference.episodeList("most_recent", {}), "episodeID"},
    };
    for (const Case& c : cases) {
        const QList<qint64> ids =
            idsOf(fetch("POST", c.path, {{"filter", c.filter}, {"count", 30}}).array(), c.key);
        // Must be fatal, since the loop below reads 30 positions without checking the length
        // again.
        ASSERT_EQ(ids.size(), 30);
        for (int i = 0; i < 30; ++i) {
            // Wrapping both sides compares the characters. A plain == on two const char pointers
            // would compare addresses.
            const qint64 expected = QLatin1String(c.path) == QLatin1String("/cms/series")
                                        ? reference.series().at(c.order.at(i)).id
                                        : reference.episodes().at(c.order.at(i)).id;
            EXPECT_EQ(ids.at(i), expected) << c.path << " " << c.filter << " " << i;
        }
    }
    // Most recent episodes really are newest first.
    const QJsonArray recent =
        fetch("POST", "/cms/episode", {{"filter", "most_recent"}, {"count", 10}}).array();
    // Neighbours are compared as text, which follows time only while the dates are written with a
    // fixed width, largest unit first, and in one time zone. Equal times are allowed.
    for (int i = 1; i < recent.size(); ++i)
        EXPECT_GE(recent.at(i - 1).toObject().value("publishStart").toString(),
                  recent.at(i).toObject().value("publishStart").toString());
}

// A list request that can't be understood is refused with 400 and isn't answered with a default
// page.
TEST_F(CatalogueRoutesTest, BadListRequests) {
    struct Case {
        const char* path;
        QVariantMap parameters;
    };
    // In order: an unknown filter, a filter without its value, an id that isn't a number, a second
    // filter without value, a count that isn't a number, a count of zero, a negative start, and a
    // start of 2^63. That last one is a string because it is one more than qint64 can hold; the
    // largest qint64 itself is a valid start and gives an empty page.
    const Case cases[] = {
        {"/cms/series", {{"filter", "bogus"}}},
        {"/cms/series", {{"filter", "channel"}}},
        {"/cms/season", {{"filter", "series_id"}, {"filter_value", "twelve"}}},
        {"/cms/episode", {{"filter", "season_id"}}},
        {"/cms/episode", {{"count", "many"}}},
        {"/cms/episode", {{"count", 0}}},
        {"/cms/episode", {{"start", -1}}},
        {"/cms/episode", {{"start", "9223372036854775808"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fetch("POST", c.path, c.parameters).status, 400) << c.path;
}

TEST_F(CatalogueRoutesTest, SingleItemsAndNotFound) {
    const Catalogue::Series& series = reference.series().at(3);
    // The links between levels are positions: firstSeason indexes seasons() and firstEpisode
    // indexes episodes(). The ids used in the paths are separate values.
    const Catalogue::Season& season = reference.seasons().at(series.firstSeason);
    const Catalogue::Episode& episode = reference.episodes().at(season.firstEpisode);
    struct Case {
        QString path;
        int status;
        // Null for the cases that expect an error, where the body isn't looked at.
        const char* key;
        qint64 id;
    };
    // An id in the path that is unknown, negative, not a number or too long for 64 bits gives 404
    // in each case. This differs from list filters, where a malformed id gives 400.
    const Case cases[] = {
        {QStringLiteral("/cms/series/%1").arg(series.id), 200, "seriesID", series.id},
        {QStringLiteral("/cms/season/%1").arg(season.id), 200, "seasonID", season.id},
        {QStringLiteral("/cms/episode/%1").arg(episode.id), 200, "episodeID", episode.id},
        {"/cms/series/1", 404, nullptr, 0},
        {"/cms/season/999999999", 404, nullptr, 0},
        {"/cms/episode/0", 404, nullptr, 0},
        {"/cms/episode/abc", 404, nullptr, 0},
        {"/cms/episode/-5", 404, nullptr, 0},
        {"/cms/episode/99999999999999999999999", 404, nullptr, 0},
    };
    for (const Case& c : cases) {
        const Answer answer = fetch("GET", c.path);
        EXPECT_EQ(answer.status, c.status) << qPrintable(c.path);
        if (c.key)
            EXPECT_EQ(answer.object().value(c.key).toInteger(), c.id) << qPrintable(c.path);
    }
}

TEST_F(CatalogueRoutesTest, EveryCatalogueAndGuideRequestNeedsTheToken) {
    // The counter is static and goes on counting across the tests in this process, so only the
    // difference from this starting value means anything.
    const int before = CatalogueRoutes::requestsServed();
    const QString paths[][2] = {{"POST", "/cms/series"},         {"POST", "/cms/season"},
                                {"POST", "/cms/episode"},        {"GET", "/cms/channel"},
                                {"GET", "/cms/series/1000"},     {"GET", "/cms/season/10001"},
                                {"GET", "/cms/episode/1000101"}, {"GET", "/epg/1700000000"}};
    for (const auto& [method, path] : paths) {
        // The same path is asked for twice, first without and then with the token, so a 401 can't
        // be caused by anything else in the request.
        EXPECT_EQ(fetch(method, path, {}, false).status, 401) << qPrintable(path);
        EXPECT_EQ(fetch(method, path, {}, true).status, 200) << qPrintable(path);
    }
    // Sixteen requests were sent but only the eight with a token count, so a refused request must
    // not raise the counter.
    EXPECT_EQ(CatalogueRoutes::requestsServed() - before, 8);
}

TEST_F(CatalogueRoutesTest, Guide) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The window runs from 12 hours before now to 12 hours after it (43200 of 86400 seconds), so
    // the programme on air has to be among the entries.
    const Answer one = fetch("GET", QStringLiteral("/epg/%1").arg(now - 43200),
                             {{"duration", 86400}, {"channels", "QVR2"}});
    ASSERT_EQ(one.status, 200);
    const QJsonArray entries = one.array();
    // Keeps the loop from passing on a nearly empty answer.
    ASSERT_GT(entries.size(), 10);
    bool onAir = false;
    bool withSeries = false;
    bool withoutSeries = false;
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        EXPECT_EQ(entry.value("channel").toObject().value("id"), "QVR2");
        const QDateTime start =
            QDateTime::fromString(entry.value("startTime").toString(), Qt::ISODate);
        const QDateTime stop =
            QDateTime::fromString(entry.value("stopTime").toString(), Qt::ISODate);
        ASSERT_TRUE(start.isValid() && stop.isValid());
        EXPECT_LT(start, stop);
        // The start belongs to an entry and the stop doesn't, so at the moment of a change only
        // the new programme is on air.
        onAir = onAir || (start.toSecsSinceEpoch() <= now && stop.toSecsSinceEpoch() > now);
        EXPECT_TRUE(entry.value("program").toObject().value("title").isString());
        // An entry with a series must also name an episode that exists in the catalogue. Guide ids
        // are strings, unlike the numeric ids of the catalogue routes, hence the conversion.
        if (entry.contains("series")) {
            withSeries = true;
            const QString episodeID = entry.value("episode").toObject().value("id").toString();
            EXPECT_TRUE(reference.episodeIndex(episodeID.toLongLong())) << qPrintable(episodeID);
        } else {
            withoutSeries = true;
        }
    }
    // The three flags show that the window held the programme on air and both kinds of entry, so
    // neither branch above went untested.
    EXPECT_TRUE(onAir);
    EXPECT_TRUE(withSeries);
    EXPECT_TRUE(withoutSeries);

    // Without a channels parameter the guide covers all six channels. The set reduces the many
    // entries of a channel to one id.
    QSet<QString> channels;
    for (const QJsonValue& value :
         fetch("GET", QStringLiteral("/epg/%1").arg(now), {{"duration", 7200}}).array())
        channels.insert(value.toObject().value("channel").toObject().value("id").toString());
    EXPECT_EQ(channels.size(), 6);
    // A start that isn't a number is part of the path and gives 404, while a malformed duration is
    // a parameter and gives 400.
    EXPECT_EQ(fetch("GET", "/epg/soon").status, 404);
    EXPECT_EQ(fetch("GET", "/epg/1700000000", {{"duration", "long"}}).status, 400);
}

TEST_F(CatalogueRoutesTest, GuideNamesEachChannelOnceAndHasItsLimits) {
    const QString path = QStringLiteral("/epg/%1").arg(QDateTime::currentSecsSinceEpoch());
    // The duration is a QVariant so that a test can send a number or a text. The channel names are
    // joined with commas into a single parameter.
    const auto guide = [&](const QVariant& duration, const QStringList& channels) {
        return fetch("GET", path, {{"duration", duration}, {"channels", channels.join(u',')}});
    };
    const Answer once = guide(7200, {"QVR2", "SPORT"});
    ASSERT_EQ(once.status, 200);
    ASSERT_FALSE(once.array().isEmpty());
    // Repeated names, and one with a space before it, must give exactly the answer for the two
    // plain names, in the same order and with no entry doubled.
    EXPECT_EQ(guide(7200, {"QVR2", "SPORT", " QVR2", "SPORT", "QVR2"}).array(), once.array());
    // One hundred names are accepted even though they stand for only two channels.
    const Answer hundred = guide(7200, QStringList(50, "QVR2") + QStringList(50, "SPORT"));
    EXPECT_EQ(hundred.status, 200);
    EXPECT_EQ(hundred.array(), once.array());
    // Seven days, 604800 seconds, is the longest duration accepted; one second more is refused
    // below.
    EXPECT_EQ(guide(7 * 86400, {"QVR2"}).status, 200);

    // The limit applies to the names as sent, before repeats are removed: 101 times the same
    // channel is still too many.
    EXPECT_EQ(guide(7200, QStringList(101, "QVR2")).status, 400);
    EXPECT_EQ(guide(7 * 86400 + 1, {"QVR2"}).status, 400);
    // This duration fits in 64 bits, but adding it to the start time would overflow, so it has to
    // be refused before the end of the window is computed.
    EXPECT_EQ(guide(QString::number(std::numeric_limits<qint64>::max()), {"QVR2"}).status, 400);
}

TEST_F(CatalogueRoutesTest, PicturesAndStreamLinks) {
    const QString base = service->baseURL();
    // Gathers picture links from every kind of record. The order of appending matters, because
    // some links are picked by position further down.
    QStringList pictures;
    const QJsonObject series = fetch("GET", "/cms/series/1000").object();
    pictures << series.value("seriesImage").toString() << series.value("seriesLogo").toString();
    const QJsonObject season = fetch("GET", "/cms/season/10001").object();
    pictures << season.value("seasonImage").toString();
    const QJsonObject episode = fetch("GET", "/cms/episode/1000101").object();
    pictures << episode.value("episodeImagePromo").toString()
             << episode.value("episodeImagePoster").toString();
    const QJsonArray channels = fetch("GET", "/cms/channel").array();
    ASSERT_EQ(channels.size(), 6);
    for (const QJsonValue& value : channels) {
        const QJsonObject channel = value.toObject();
        const QString live =
            base + "/media/live/" + channel.value("channelID").toString() + "/manifest.mpd";
        EXPECT_EQ(channel.value("liveStreamUrl").toString(), live);
        EXPECT_EQ(channel.value("liveStreamUrlPremium").toString(), live);
        pictures << channel.value("channelLogo").toString();
    }
    for (const QJsonValue& value : fetch("GET", "/epg/1700000000", {{"duration", 86400}}).array()) {
        const QJsonObject entry = value.toObject();
        pictures << entry.value("program").toObject().value("pictureUrl").toString()
                 << entry.value("channel").toObject().value("logoUrl").toString();
        // Not every guide entry belongs to an episode, and reading the link of a missing one would
        // add an empty string that fails the prefix check.
        if (entry.contains("episode"))
            pictures << entry.value("episode").toObject().value("pictureUrl").toString();
    }
    const QString stream = base + "/media/episode/manifest.mpd?id=1000101";
    EXPECT_EQ(episode.value("videoStreamLink").toString(), stream);
    EXPECT_EQ(episode.value("videoStreamLinkPremium").toString(), stream);

    // Guide entries of one channel can repeat its logo. The first occurrence is kept, so the order
    // of the remaining links doesn't change.
    pictures.removeDuplicates();
    for (const QString& url : pictures) {
        // Both checks are fatal because the code below relies on them: it cuts the base off by its
        // length and puts the size before the last four characters.
        ASSERT_TRUE(url.startsWith(base + "/images/")) << qPrintable(url);
        ASSERT_TRUE(url.endsWith(".png")) << qPrintable(url);
    }
    // Every size variant of a few of them is a real picture of that size, fetched without token.
    const struct {
        const char* suffix;
        QSize size;
    } variants[] = {{"_768x432", {768, 432}},
                    {"_1536x864", {1536, 864}},
                    {"_192x108", {192, 108}},
                    {"_384x216", {384, 216}},
                    {"", {768, 432}}};
    for (const QString& url : {pictures.at(0), pictures.at(1), pictures.at(2), pictures.at(3),
                               pictures.at(5), pictures.constLast()}) {
        for (const auto& variant : variants) {
            QString path = url.mid(base.size());
            // Inserts the size before ".png": "/images/x.png" has 13 characters, so "_192x108"
            // goes in at 9 and gives "/images/x_192x108.png". The empty suffix leaves the plain
            // link, which must be 768 by 432.
            path.insert(path.size() - 4, QLatin1String(variant.suffix));
            const Answer answer = fetch("GET", path, {}, false);
            ASSERT_EQ(answer.status, 200) << qPrintable(path);
            QImage image;
            // Naming the format makes a body in another image format fail, whatever its path says.
            ASSERT_TRUE(image.loadFromData(answer.body, "PNG")) << qPrintable(path);
            EXPECT_EQ(image.size(), variant.size) << qPrintable(path);
        }
    }
    // In order: a size that isn't offered, an unknown series, another file type, an unknown kind
    // of picture and an unknown programme.
    for (const char* path :
         {"/images/series/1000_100x100.png", "/images/series/1_768x432.png",
          "/images/series/1000.jpg", "/images/cars/1000.png", "/images/program/99.png"})
        EXPECT_EQ(fetch("GET", path, {}, false).status, 404) << path;
}

// The client and the demo service together, through the configuration the service hands out.
class CatalogueEndToEnd : public CatalogueRoutesTest {
protected:
    // The base class comes first because the service must be listening before its address can be
    // handed to the settings. The client's shared managers are reset so that they start again with
    // the new host.
    void SetUp() override {
        CatalogueRoutesTest::SetUp();
        QVRContentManager::resetForTesting();
        QVRSettingsManager::resetForTesting();
        TestSettings::useServiceHost(service->baseURL());
    }
    // Settings and managers outlive the fixture, so they are put back here. Otherwise later tests
    // in the process would be directed to a service that is gone.
    void TearDown() override {
        QVRContentManager::resetForTesting();
        QVRSettingsManager::resetForTesting();
        BuildSettings::setCurrent(TestSettings::defaults());
    }
};

TEST_F(CatalogueEndToEnd, SeriesSeasonsEpisodesAndGuide) {
    QList<std::shared_ptr<QVRSeries>> allSeries;
    bool failed = false;
    QVRSeries::allSeriesOnSuccess([&](const auto& s) { allSeries = s; },
                                  [&](const Error&) { failed = true; });
    // Also ends on failure, so an error shows at once and not after 20 seconds; the size check
    // below then fails on the empty list.
    ASSERT_TRUE(waitFor([&] { return !allSeries.isEmpty() || failed; }, 20000));
    // All 150 series have to arrive, far more than the 25 that the route returns when no count is
    // given.
    ASSERT_EQ(allSeries.size(), reference.series().size());
    EXPECT_EQ(allSeries.at(4)->seriesTitle(), reference.series().at(4).title);

    // Position 4 can be used on both sides because the client keeps the order in which the service
    // lists the series.
    const std::shared_ptr<QVRSeries> series = allSeries.at(4);
    QList<std::shared_ptr<QVRSeason>> seasons;
    // No failure callback is passed here or below, so an error shows up as a wait that runs out.
    QVRSeason::seasonsForSeriesWithID(
        series->seriesID(), [&](const auto& s) { seasons = s; }, nullptr);
    ASSERT_TRUE(waitFor([&] { return !seasons.isEmpty(); }));
    // The series record states its number of seasons, and the separate season request must agree
    // with it. The episodes are checked against their season in the same way.
    EXPECT_EQ(seasons.size(), series->numberOfSeasons());

    QList<std::shared_ptr<QVREpisode>> episodes;
    QVREpisode::episodesForSeasonWithID(
        seasons.first()->seasonID(), [&](const auto& e) { episodes = e; }, nullptr);
    ASSERT_TRUE(waitFor([&] { return !episodes.isEmpty(); }));
    EXPECT_EQ(episodes.size(), seasons.first()->episodesInSeason());
    const std::shared_ptr<QVREpisode> episode = episodes.first();
    EXPECT_TRUE(episode->publishStart().isValid());
    EXPECT_TRUE(episode->lastBroadcast().isValid());
    EXPECT_EQ(episode->seriesID(), series->seriesID());
    EXPECT_TRUE(episode->videoStreamURL().startsWith(service->baseURL() + "/media/episode/"));

    QList<std::shared_ptr<QVREPG>> guide;
    // A flag of its own lets an empty guide end the wait, so that it is reported by the check for
    // emptiness and not as a timeout.
    bool guideDone = false;
    QVREPG::currentEPGforChannelWithID(
        "QVR1",
        [&](const auto& g) {
            guide = g;
            guideDone = true;
        },
        nullptr);
    ASSERT_TRUE(waitFor([&] { return guideDone; }));
    ASSERT_FALSE(guide.isEmpty());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The first entry has to be the programme on air, already started and not yet over, and not
    // merely the first one of the day.
    EXPECT_LE(guide.first()->startTime(), now);
    EXPECT_GT(guide.first()->stopTime(), now);
    EXPECT_FALSE(guide.first()->programTitle().isEmpty());
}
