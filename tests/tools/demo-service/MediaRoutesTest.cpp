/*
 * Fetches media from a running service through the HTTP client and checks how the live channel is
 * made from the recorded episode. The episode has 18 segments of 8 seconds, and live segment n +
 * 18 repeats segment n with its times moved on. The tests compare the two segment by segment,
 * reading the decode times out of the raw boxes, and also cover subtitles, refused paths and the
 * age of a channel. The fixture needs the prepared demo media; the last test does without it.
 */
#include "tools/demo-service/MediaRoutes.h"
#include "tools/demo-service/DemoService.h"

#include "platform/net/HTTPClient.h"
#include "tests/support/DemoMedia.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

struct Fetched {
    int status = 0;
    QByteArray body;
};

// Turns the asynchronous request into a plain call. The callbacks write to local variables by
// reference, so the wait has to end before the function returns. A refusal such as 404 arrives
// through the error callback, which carries status and body; a failure without a status gives 0.
Fetched get(const QString& url) {
    Fetched fetched;
    bool done = false;
    URLRequest request;
    request.url = QUrl(url);
    HTTPClient::enqueueRequest(
        request,
        [&](const HTTPResponse& response, const QByteArray& body) {
            fetched = {response.statusCode, body};
            done = true;
        },
        [&](const Error& error) {
            fetched.status = error.userInfo().value(HTTPResponseStatusCodeKey).toInt();
            fetched.body = error.userInfo().value(HTTPResponseBodyKey).toByteArray();
            done = true;
        });
    EXPECT_TRUE(waitFor([&] { return done; }, 10000));
    return fetched;
}

// The base media decode time of the first track fragment, read straight from the boxes.
std::optional<quint64> decodeTime(const QByteArray& segment) {
    // Searches for the names of the boxes, not their structure, and starts at the fragment so that
    // an earlier match is passed over. From its name on, the time box needs up to 16 bytes: 4 for
    // the name, 4 for version and flags, 8 for the time.
    const qsizetype moof = segment.indexOf("moof");
    const qsizetype tfdt = segment.indexOf("tfdt", moof);
    if (moof < 0 || tfdt < 0 || tfdt + 16 > segment.size())
        return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(segment.constData() + tfdt + 4);
    // Version 1 stores the time in 64 bits, other versions in 32, both big-endian and directly
    // after the version and flags.
    return p[0] == 1 ? qFromBigEndian<quint64>(p + 4) : quint64(qFromBigEndian<quint32>(p + 4));
}

class MediaRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        // Missing media fails the test with the reason. After a fatal failure here the test body
        // is not run.
        const QString missing = DemoMedia::missingMessage();
        if (!missing.isEmpty())
            GTEST_FAIL() << missing.toStdString();
        DemoService::Options options;
        options.mediaDir = DemoMedia::directory();
        service = std::make_unique<DemoService>(TestSettings::defaults(), options);
        ASSERT_TRUE(service->listen());
    }
    QString url(const QString& path) const { return service->baseURL() + path; }
    std::unique_ptr<DemoService> service;
};

} // namespace

TEST_F(MediaRoutes, TheLiveChannelLoopsTheEpisodeWithRisingDecodeTimes) {
    // 18 segments of 8 s: live segment 20 is the episode's segment 2, one loop (144 s) later.
    const struct {
        // The timescale is the number of ticks in a second, so one loop of 144 s adds 1843200 at
        // 12800 and 6912000 at 48000.
        const char* representation;
        quint64 timescale;
    } tracks[] = {{"0", 12800}, {"1", 48000}, {"2", 48000}};
    for (const auto& track : tracks) {
        SCOPED_TRACE(track.representation);
        const Fetched episode =
            get(url(QStringLiteral("/media/episode/seg-%1-2.m4s").arg(track.representation)));
        const Fetched live =
            get(url(QStringLiteral("/media/live/any/seg-%1-20.m4s").arg(track.representation)));
        ASSERT_EQ(episode.status, 200);
        ASSERT_EQ(live.status, 200);
        // The same size means that times are rewritten in place. A time field that grew would move
        // the media data behind it.
        ASSERT_EQ(live.body.size(), episode.body.size());
        const std::optional<quint64> before = decodeTime(episode.body);
        const std::optional<quint64> after = decodeTime(live.body);
        ASSERT_TRUE(before && after);
        EXPECT_EQ(*after - *before, 144 * track.timescale);
        // Apart from the times, the very same media.
        EXPECT_EQ(live.body.mid(live.body.indexOf("mdat")),
                  episode.body.mid(episode.body.indexOf("mdat")));
    }
    // Segment 3 belongs to the first loop, where nothing is added to the times, so the whole body
    // is the same.
    EXPECT_EQ(get(url(QStringLiteral("/media/live/any/seg-1-3.m4s"))).body,
              get(url(QStringLiteral("/media/episode/seg-1-3.m4s"))).body);
}

TEST_F(MediaRoutes, PathsOutsideTheMediaAreRefused) {
    // Subtitle numbers run from 1 to 18, so 0 and 19 are just outside. The encoded slashes keep
    // "..%2F..%2FCMakeCache.txt" a single part of the path until someone decodes it.
    const char* paths[] = {
        "/media/episode/source.mpd",       "/media/episode/..%2F..%2FCMakeCache.txt",
        "/media/episode/.recipe",          "/media/episode/text/fra/1.ttml",
        "/media/episode/text/eng/19.ttml", "/media/episode/text/eng/0.ttml",
        "/media/live/x/seg-0-0.m4s",       "/media/live/x/seg-9-1.m4s",
    };
    for (const char* path : paths)
        EXPECT_EQ(get(url(QString::fromLatin1(path))).status, 404) << path;
}

TEST_F(MediaRoutes, EpisodeSubtitlesAreTimedFromTheirSegment) {
    const Fetched first = get(url(QStringLiteral("/media/episode/text/deu/1.ttml")));
    ASSERT_EQ(first.status, 200);
    const Fetched fourth = get(url(QStringLiteral("/media/episode/text/deu/4.ttml")));
    static const QRegularExpression paragraph(
        QStringLiteral(R"re(<p region="bottom" begin="([^"]+)" end="([^"]+)">([^<]+)</p>)re"));
    QStringList found;
    for (const QRegularExpressionMatch& match :
         paragraph.globalMatch(QString::fromUtf8(fourth.body)))
        found << match.captured(1) + u' ' + match.captured(2) + u' ' + match.captured(3);
    // Segment 4 starts at 24 s and captions come every 2 s, counted from 0, so its first is number
    // 12. Its begin is zero and not 24 s because the times count from the start of the segment.
    EXPECT_EQ(found, (QStringList{QStringLiteral("00:00:00.000 00:00:01.500 Caption 12 (deu)"),
                                  QStringLiteral("00:00:02.000 00:00:03.500 Caption 13 (deu)"),
                                  QStringLiteral("00:00:04.000 00:00:05.500 Caption 14 (deu)"),
                                  QStringLiteral("00:00:06.000 00:00:07.500 Caption 15 (deu)")}));
    // The live channel's subtitle segment n + 18 is the episode's segment n again.
    EXPECT_EQ(get(url(QStringLiteral("/media/live/x/text/deu/22.ttml"))).body, fourth.body);
}

TEST_F(MediaRoutes, ALiveChannelCanBeOnAirForLong) {
    const auto availabilityStart = [&](const QString& query) {
        const Fetched fetched = get(url(QStringLiteral("/media/live/x/manifest.mpd") + query));
        EXPECT_EQ(fetched.status, 200) << query.toStdString();
        static const QRegularExpression attribute(
            QStringLiteral(R"re(availabilityStartTime="([^"]+)")re"));
        // Without a match the capture is empty and the date invalid, which the check of the first
        // result below catches.
        return QDateTime::fromString(attribute.match(QString::fromUtf8(fetched.body)).captured(1),
                                     Qt::ISODateWithMs);
    };
    const QDateTime fresh = availabilityStart(QString());
    const QDateTime yearOld = availabilityStart(QStringLiteral("?age=31536000"));
    ASSERT_TRUE(fresh.isValid());
    // A year of 365 days is 31536000 seconds. The difference is negative as the older channel
    // started earlier, and 2 seconds are allowed for the time between the two requests.
    EXPECT_NEAR(double(fresh.secsTo(yearOld)), -31536000.0, 2);
    for (const char* bad : {"?age=-1", "?age=soon", "?age=1e12"})
        EXPECT_EQ(
            get(url(QStringLiteral("/media/live/x/manifest.mpd") + QLatin1String(bad))).status, 400)
            << bad;
}

TEST(MediaRoutesWithoutMedia, SayWhatToRun) {
    DemoService::Options options;
    // No fixture here, so the test also runs where the media was never prepared. The service
    // starts all the same, and it is the request that is answered with 503.
    options.mediaDir = QStringLiteral("/nonexistent/media");
    DemoService service(TestSettings::defaults(), options);
    ASSERT_TRUE(service.listen());
    const Fetched fetched = get(service.baseURL() + QStringLiteral("/media/episode/manifest.mpd"));
    EXPECT_EQ(fetched.status, 503);
    EXPECT_TRUE(fetched.body.contains("scripts/prepare-media.sh"));
}
