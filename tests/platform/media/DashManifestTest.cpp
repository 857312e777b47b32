/*
 * Checks how a DASH manifest becomes stream descriptions and timed fragment lists, or an error.
 * Many tests wrap XML snippets with mpd, read them through readOK at a fixed clock time, pick the
 * single list with fragmentsOf and turn it into one line of text with urls. The clock is passed in
 * as a number, so live windows come out the same on each run. Tests of refusals and limits call
 * DashManifest::read directly, since they need its error or its Limits argument. Durations, URL
 * templates and the copy without text streams are checked through functions of their own.
 */
#include "platform/media/DashManifest.h"

#include "platform/media/MediaPlayerErrors.h"
#include "platform/media/PresentationStream.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QUrl kURL(QStringLiteral("http://media.test/shows/ep1/manifest.mpd"));
// 2026-01-01T00:00:00Z
constexpr double kNewYear = 1767225600.0;

// 2025-01-01T00:00:00Z: a year before.
constexpr double kYearBefore = kNewYear - 365 * 86400.0;

// Puts the snippets into a minimal document with one Period. All three go in by a single arg call,
// which does not look for markers inside what it inserts; chained calls could take the %03 of
// $Number%03d$ for a place marker. The period text is raw XML, so a case can close the Period
// early and open a second one, which the closing tag here then ends.
QByteArray mpd(const QString& attributes, const QString& period,
               const QString& periodAttributes = {}) {
    return QStringLiteral(R"(<?xml version="1.0"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" %1><Period %3>%2</Period></MPD>)")
        .arg(attributes, period, periodAttributes)
        .toUtf8();
}

// Uses EXPECT, as the fatal ASSERT forms do not work in a function that returns a value. On
// failure the parser's message is logged and a default manifest goes back, which fragmentsOf then
// reports as well.
DashManifest readOK(const QByteArray& xml, double now = kNewYear) {
    Error error;
    std::optional<DashManifest> manifest = DashManifest::read(xml, kURL, now, &error);
    EXPECT_TRUE(manifest.has_value()) << error.localizedDescription().toStdString();
    return manifest.value_or(DashManifest());
}

// Writes each fragment as start+duration and URL, with @first-last added for a byte range, and
// joins them with bars. Format f with the shortest precision keeps large times free of exponents
// and rounding noise: 1767225620 and 31535968.784 come out just so.
QString urls(const FragmentList& fragments) {
    QStringList out;
    for (const FragmentDescriptor& f : fragments) {
        out << QStringLiteral("%1+%2 %3")
                   .arg(QString::number(f.startTime(), 'f', QLocale::FloatingPointShortest),
                        QString::number(f.duration(), 'f', QLocale::FloatingPointShortest),
                        f.url().toString());
        if (f.byteRange())
            out.last() +=
                QStringLiteral(" @%1-%2").arg(f.byteRange()->first).arg(f.byteRange()->last);
    }
    return out.join(QStringLiteral(" | "));
}

// The fragments of the only representation of the only adaptation set.
FragmentList fragmentsOf(const DashManifest& manifest) {
    // Both sizes are checked before the lists are used, since front is undefined on an empty
    // container.
    if (manifest.adaptationSets.size() != 1 ||
        manifest.adaptationSets.front().representations.size() != 1) {
        ADD_FAILURE() << "not one representation";
        return {};
    }
    return manifest.adaptationSets.front().representations.front().fragments;
}

} // namespace

// Type, name, language and codec may stand on the set, on its representation or in a child
// element. The type comes from contentType, the MIME type, a ContentComponent or, for
// application/mp4, the codec; an image set gets type 0. The third set has its MIME type and
// language on the representation alone.
TEST(DashManifest, StreamsTypesNamesLanguagesAndCodecs) {
    const DashManifest manifest = readOK(
        mpd(QStringLiteral(R"(type="static" mediaPresentationDuration="PT8S")"), QStringLiteral(R"(
        <AdaptationSet id="1" contentType="video"><Representation id="v" codecs="avc1.4d401e" bandwidth="1"/></AdaptationSet>
        <AdaptationSet id="2" mimeType="audio/mp4" lang="eng" label="English"><Representation id="a" codecs="mp4a.40.2"/></AdaptationSet>
        <AdaptationSet id="3"><Representation id="e" mimeType="audio/mp4" codecs="ec-3" lang="deu"/></AdaptationSet>
        <AdaptationSet id="4" mimeType="application/ttml+xml" lang="eng"><Label>Subtitles</Label>
            <Representation id="t1"/><Representation id="t2" lang=""/></AdaptationSet>
        <AdaptationSet id="5" mimeType="application/mp4" codecs="stpp.ttml.im1t"><Representation id="s"/></AdaptationSet>
        <AdaptationSet id="6" mimeType="image/jpeg"><Representation id="i" codecs="jpeg"/></AdaptationSet>
        <AdaptationSet><ContentComponent contentType="text"/><Representation id="x" codecs="wvtt"/></AdaptationSet>
    )")));
    struct Expected {
        quint32 type;
        const char* name;
        const char* language;
        const char* codec;
    };
    // A name is the label if there is one, else the id, else the position counted from zero. So
    // the seventh set, which has no id, is called 6, just like the sixth, whose id is 6.
    const Expected expected[] = {
        {MediaStreamTypeVideo, "1", "", "avc1"},
        {MediaStreamTypeAudio, "English", "eng", "mp4a"},
        {MediaStreamTypeAudio, "3", "deu", "ec-3"},
        {MediaStreamTypeText, "Subtitles", "eng", "\0\0\0\0"},
        {MediaStreamTypeText, "5", "", "stpp"},
        {0, "6", "", "jpeg"},
        {MediaStreamTypeText, "6", "", "wvtt"},
    };
    ASSERT_EQ(manifest.adaptationSets.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const DashManifest::AdaptationSet& set = manifest.adaptationSets[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(set.type, expected[i].type);
        EXPECT_EQ(set.name(), QLatin1String(expected[i].name));
        ASSERT_FALSE(set.representations.empty());
        EXPECT_EQ(set.representations.front().language, QLatin1String(expected[i].language));
        // Both sides go through fourCharCode, so the full avc1.4d401e matches the table's avc1.
        // The row of zero bytes ends at its first byte as a C string and stands for a stream
        // without codecs, whose code is 0.
        EXPECT_EQ(StreamRepresentation::fourCharCode(set.representations.front().codecs),
                  StreamRepresentation::fourCharCode(QString::fromLatin1(expected[i].codec)));
    }
    // A representation's own empty language wins over its set's.
    EXPECT_EQ(manifest.adaptationSets[3].representations[1].language, QString());
}

TEST(DashManifest, FourCharacterCodes) {
    struct Case {
        const char* codecs;
        quint32 code;
    };
    // The first four characters are packed with the first in the highest byte: m, p, 4, a are 6d,
    // 70, 34, 61. Longer names are cut after four, so a list gives its first codec; ac3 is filled
    // up with a space, the 20 at its end. Characters 1 and 2 give 0 rather than a code.
    const Case cases[] = {
        {"mp4a.40.2", 0x6d703461},
        {"ec-3", 0x65632d33},
        {"avc1.4d401e,mp4a.40.2", 0x61766331},
        {"ac3", 0x61633320},
        {"", 0},
        {"verylongcodec", 0x76657279},
        {"\x01\x02", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StreamRepresentation::fourCharCode(QString::fromLatin1(c.codecs)), c.code)
            << c.codecs;
    EXPECT_EQ(StreamRepresentation::fourCharCodeText(0x65632d33), QStringLiteral("ec-3"));
}

// Compares whole lists, so that a wrong start, length, number or URL shows in the failure text.
// Segment timing may stand on the period, the set or the representation, and a lower element takes
// over what it does not name itself: a set's timescale 10 and duration 20 give 2 s to each
// SegmentURL listed in its representation.
TEST(DashManifest, FragmentLists) {
    struct Case {
        const char* what;
        // A static presentation's length cuts the last fragment: 4 s segments over 9 s get the
        // lengths 4, 4 and 1. A timeline is cut likewise: over 18 s the entry at 16 keeps 2 of its
        // 10 s, and its repeats at 26 and 36 are dropped. A fragment that would start right at the
        // end goes too, so r=2 with d=10 over 20 s gives two.
        const char* attributes;
        // Timeline times are divided by the timescale: 80 at 10 is 8 s, r=1 repeats it once, and
        // the next entry, having no t, goes on at 16 s. A presentationTimeOffset is taken off the
        // start but not off $Time$: 5000 less 1000 at timescale 1000 starts at 4 s and still names
        // 5000. With r=-1 an entry repeats up to the next entry or the next period, or up to the
        // clock when live.
        const char* adaptationSet;
        // Live lists depend on this. At 45 s, 10 s segments are complete up to the one ending at
        // 40, and a 20 s window opens at 25; the segment at 20 still reaches into it, so those at
        // 20 and 30 are listed. With an availabilityTimeOffset of 1.5 the segment from 40 to 42
        // counts from 40.5 on, so at 40.6 it is listed, at its full 2 s.
        double now;
        // An empty list belongs to a manifest that was read well but has no fragments yet, such as
        // a live one whose start lies ahead; it is not a refusal. Where a SegmentURL has a byte
        // range but no media name, the URL is the BaseURL itself.
        const char* fragments;
    };
    // Two cases close the period and open another. The second period is there to end the first, at
    // 20 s and at 6 s; its own set must stay out of the result, or fragmentsOf would find two.
    const Case cases[] = {
        {"timeline with repeats and $Number$", R"(type="static" mediaPresentationDuration="PT30S")",
         R"(<AdaptationSet contentType="text"><Representation id="t">
              <SegmentTemplate timescale="10" media="t/$Number$.ttml" startNumber="5">
              <SegmentTimeline><S t="0" d="80" r="1"/><S d="40"/></SegmentTimeline></SegmentTemplate>
            </Representation></AdaptationSet>)",
         kNewYear,
         "0+8 http://media.test/shows/ep1/t/5.ttml | 8+8 http://media.test/shows/ep1/t/6.ttml | "
         "16+4 http://media.test/shows/ep1/t/7.ttml"},
        {"$Time$ with a gap, presentation time offset and period start",
         R"(type="static" mediaPresentationDuration="PT100S")",
         R"(<AdaptationSet contentType="text"><Representation id="t">
              <SegmentTemplate timescale="1000" presentationTimeOffset="1000" media="$RepresentationID$-$Time$.xml">
              <SegmentTimeline><S t="1000" d="2000"/><S t="5000" d="1000"/></SegmentTimeline></SegmentTemplate>
            </Representation></AdaptationSet>)",
         kNewYear,
         "0+2 http://media.test/shows/ep1/t-1000.xml | 4+1 http://media.test/shows/ep1/t-5000.xml"},
        {"r=-1 runs to the next entry", R"(type="static" mediaPresentationDuration="PT10S")",
         R"(<AdaptationSet contentType="text"><Representation id="t">
              <SegmentTemplate media="$Time$"><SegmentTimeline><S t="0" d="2" r="-1"/><S t="6" d="4"/>
              </SegmentTimeline></SegmentTemplate></Representation></AdaptationSet>)",
         kNewYear,
         "0+2 http://media.test/shows/ep1/0 | 2+2 http://media.test/shows/ep1/2 | "
         "4+2 http://media.test/shows/ep1/4 | 6+4 http://media.test/shows/ep1/6"},
        {"duration template, last segment cut to the presentation",
         R"(type="static" mediaPresentationDuration="PT9S")",
         R"(<AdaptationSet contentType="text" segmentAlignment="true"><BaseURL>subs/</BaseURL>
              <SegmentTemplate timescale="2" duration="8" media="$Number%03d$-$Bandwidth$.ttml"/>
              <Representation id="t" bandwidth="1200"/></AdaptationSet>)",
         kNewYear,
         "0+4 http://media.test/shows/ep1/subs/001-1200.ttml | 4+4 "
         "http://media.test/shows/ep1/subs/002-1200.ttml | "
         "8+1 http://media.test/shows/ep1/subs/003-1200.ttml"},
        {"live duration template: the complete segments inside the time-shift window",
         R"(type="dynamic" availabilityStartTime="2026-01-01T00:00:00Z" timeShiftBufferDepth="PT20S")",
         R"(<AdaptationSet contentType="text"><Representation id="t">
              <SegmentTemplate timescale="1" duration="10" media="$Number$"/></Representation></AdaptationSet>)",
         kNewYear + 45,
         "20+10 http://media.test/shows/ep1/3 | 30+10 http://media.test/shows/ep1/4"},
        {"live before its start has nothing yet",
         R"(type="dynamic" availabilityStartTime="2026-01-01T00:00:00Z")",
         R"(<AdaptationSet contentType="text"><Representation id="t">
              <SegmentTemplate duration="10" media="$Number$"/></Representation></AdaptationSet>)",
         kNewYear - 5, ""},
        {"an empty timeline has nothing yet",
         R"(type="dynamic" availabilityStartTime="2026-01-01T00:00:00Z")",
         R"(<AdaptationSet contentType="text"><Representation id="ads">
              <SegmentTemplate media="$Time$"><SegmentTimeline/></SegmentTemplate></Representation></AdaptationSet>)",
         kNewYear, ""},
        {"a sidecar document is one fragment over the period",
         R"(mediaPresentationDuration="PT1M")",
         R"(<AdaptationSet contentType="text"><Representation id="t"><BaseURL>http://cdn.test/all.ttml</BaseURL>
              </Representation></AdaptationSet>)",
         kNewYear, "0+60 http://cdn.test/all.ttml"},
        {"segment list", R"(mediaPresentationDuration="PT4S")",
         R"(<AdaptationSet contentType="text"><Representation id="t"><SegmentList timescale="1" duration="2">
              <SegmentURL media="a.ttml"/><SegmentURL media="b.ttml"/></SegmentList></Representation></AdaptationSet>)",
         kNewYear,
         "0+2 http://media.test/shows/ep1/a.ttml | 2+2 http://media.test/shows/ep1/b.ttml"},
        {"a period without a duration ends where the next one starts",
         R"(type="static" mediaPresentationDuration="PT60S")",
         R"(<AdaptationSet contentType="text"><Representation id="t">
              <SegmentTemplate duration="10" media="$Number$"/></Representation></AdaptationSet>
            </Period><Period start="PT20S"><AdaptationSet contentType="video"/>)",
         kNewYear, "0+10 http://media.test/shows/ep1/1 | 10+10 http://media.test/shows/ep1/2"},
        {"an open timeline runs to the next period", R"(type="static")",
         R"(<AdaptationSet contentType="text"><Representation id="t">
              <SegmentTemplate media="$Time$"><SegmentTimeline><S t="0" d="2" r="-1"/></SegmentTimeline>
              </SegmentTemplate></Representation></AdaptationSet>
            </Period><Period start="PT6S"><AdaptationSet contentType="video"/>)",
         kNewYear,
         "0+2 http://media.test/shows/ep1/0 | 2+2 http://media.test/shows/ep1/2 | "
         "4+2 http://media.test/shows/ep1/4"},
        {"timeline fragments end with the presentation",
         R"(type="static" mediaPresentationDuration="PT18S")",
         R"(<AdaptationSet contentType="text"><Representation id="t">
              <SegmentTemplate media="$Time$"><SegmentTimeline><S t="0" d="8" r="1"/><S d="10" r="3"/>
              </SegmentTimeline></SegmentTemplate></Representation></AdaptationSet>)",
         kNewYear,
         "0+8 http://media.test/shows/ep1/0 | 8+8 http://media.test/shows/ep1/8 | "
         "16+2 http://media.test/shows/ep1/16"},
        {"none starts at the presentation's end",
         R"(type="static" mediaPresentationDuration="PT20S")",
         R"(<AdaptationSet contentType="text"><Representation id="t">
              <SegmentTemplate media="$Time$"><SegmentTimeline><S t="0" d="10" r="2"/>
              </SegmentTimeline></SegmentTemplate></Representation></AdaptationSet>)",
         kNewYear, "0+10 http://media.test/shows/ep1/0 | 10+10 http://media.test/shows/ep1/10"},
        {"a segment list with a timeline", R"(mediaPresentationDuration="PT60S")",
         R"(<AdaptationSet contentType="text"><Representation id="t"><SegmentList timescale="1000">
              <SegmentTimeline><S t="0" d="2000" r="1"/><S d="4000"/></SegmentTimeline>
              <SegmentURL media="a"/><SegmentURL media="b"/><SegmentURL media="c"/></SegmentList>
            </Representation></AdaptationSet>)",
         kNewYear,
         "0+2 http://media.test/shows/ep1/a | 2+2 http://media.test/shows/ep1/b | "
         "4+4 http://media.test/shows/ep1/c"},
        {"a segment list of the period", R"(mediaPresentationDuration="PT60S")",
         R"(<SegmentList duration="3"><SegmentURL media="a"/><SegmentURL media="b"/></SegmentList>
            <AdaptationSet contentType="text"><Representation id="t"/></AdaptationSet>)",
         kNewYear, "0+3 http://media.test/shows/ep1/a | 3+3 http://media.test/shows/ep1/b"},
        {"timing of the adaptation set, segments of the representation",
         R"(mediaPresentationDuration="PT60S")",
         R"(<AdaptationSet contentType="text"><SegmentList timescale="10" duration="20"/>
              <Representation id="t"><SegmentList><SegmentURL media="a"/><SegmentURL media="b"/></SegmentList>
            </Representation></AdaptationSet>)",
         kNewYear, "0+2 http://media.test/shows/ep1/a | 2+2 http://media.test/shows/ep1/b"},
        {"byte ranges of one file", R"(mediaPresentationDuration="PT10S")",
         R"(<AdaptationSet contentType="text"><Representation id="t"><BaseURL>subs.mp4</BaseURL>
              <SegmentList duration="5"><Initialization sourceURL="subs.mp4" range="0-99"/>
              <SegmentURL mediaRange="100-199"/><SegmentURL mediaRange="200-299"/></SegmentList>
            </Representation></AdaptationSet>)",
         kNewYear,
         "0+5 http://media.test/shows/ep1/subs.mp4 @100-199 | "
         "5+5 http://media.test/shows/ep1/subs.mp4 @200-299"},
        {"a template of the period", R"(mediaPresentationDuration="PT4S")",
         R"(<SegmentTemplate duration="2" media="$RepresentationID$-$Number$"/>
            <AdaptationSet contentType="text"><Representation id="t"/></AdaptationSet>)",
         kNewYear, "0+2 http://media.test/shows/ep1/t-1 | 2+2 http://media.test/shows/ep1/t-2"},
        {"an availability time offset lists the segment being made, at its full length",
         R"(type="dynamic" availabilityStartTime="2026-01-01T00:00:00Z" timeShiftBufferDepth="PT6S")",
         R"(<AdaptationSet contentType="text"><Representation id="t">
              <SegmentTemplate duration="2" availabilityTimeOffset="1.5" media="$Number$"/>
            </Representation></AdaptationSet>)",
         kNewYear + 40.6,
         "34+2 http://media.test/shows/ep1/18 | 36+2 http://media.test/shows/ep1/19 | "
         "38+2 http://media.test/shows/ep1/20 | 40+2 http://media.test/shows/ep1/21"},
        {"the same on an open timeline",
         R"(type="dynamic" availabilityStartTime="2026-01-01T00:00:00Z" timeShiftBufferDepth="PT6S")",
         R"(<AdaptationSet contentType="text"><Representation id="t">
              <SegmentTemplate availabilityTimeOffset="1.5" media="$Time$"><SegmentTimeline>
              <S t="0" d="2" r="-1"/></SegmentTimeline></SegmentTemplate></Representation></AdaptationSet>)",
         kNewYear + 40.6,
         "34+2 http://media.test/shows/ep1/34 | 36+2 http://media.test/shows/ep1/36 | "
         "38+2 http://media.test/shows/ep1/38 | 40+2 http://media.test/shows/ep1/40"},
        {"an offset of INF: every segment begun",
         R"(type="dynamic" availabilityStartTime="2026-01-01T00:00:00Z" timeShiftBufferDepth="PT3S")",
         R"(<AdaptationSet contentType="text"><SegmentTemplate duration="2" availabilityTimeOffset="INF"
              media="$Number$"/><Representation id="t"/></AdaptationSet>)",
         kNewYear + 40.6,
         "36+2 http://media.test/shows/ep1/19 | 38+2 http://media.test/shows/ep1/20 | "
         "40+2 http://media.test/shows/ep1/21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DashManifest manifest =
            readOK(mpd(QString::fromUtf8(c.attributes), QString::fromUtf8(c.adaptationSet)), c.now);
        EXPECT_EQ(urls(fragmentsOf(manifest)).toStdString(), c.fragments);
    }
}

// Channels long on air, where numbers and times grow large. With 10 s segments since 1970, more
// than 176 million lie before the window, far more than a list may hold, so the window has to be
// found without listing them. The count and the two end fragments are compared.
TEST(DashManifest, LiveWindowsOfLongRunningChannels) {
    struct Case {
        const char* what;
        QString attributes;
        // Used to start the Period at 6462826.784 s. Its own clock then shows 25073173.216 s,
        // which holds 12536586 whole segments of 2 s. The last one starts at 25073170 within the
        // period, or at 31535996.784 with the start added back.
        QString periodAttributes;
        QString adaptationSet;
        double now;
        // In the first case the window opens at 1767225625 and the clock stands at 1767225645. The
        // segment at 1767225620 still reaches in, the one at 1767225630 is complete and the one at
        // 1767225640 is not, which leaves two.
        std::size_t count;
        QString first;
        QString last;
    };
    // With the start at the Unix epoch a presentation time equals the Unix time, so the expected
    // starts can be compared with kNewYear directly.
    const QString since1970 =
        QStringLiteral(R"(type="dynamic" availabilityStartTime="1970-01-01T00:00:00Z")");
    const QString yearOld =
        QStringLiteral(R"(type="dynamic" availabilityStartTime="2025-01-01T00:00:00Z")");
    const double age = kNewYear - kYearBefore;
    // Where an open timeline has no time-shift buffer, kDefaultLiveWindow takes its place; starts
    // from 1767225300 to 1767225590 make thirty segments of 10 s. The listed timeline behaves
    // differently: its buffer is 60 s, yet its 100 entries, 200 s in all, stay, because listed
    // entries are not cut to the window. Its times are multiplied as qint64, since 31535800 times
    // 90000 is far over 32 bits.
    const Case cases[] = {
        {"on air since 1970",
         since1970 + QStringLiteral(R"( timeShiftBufferDepth="PT20S")"),
         {},
         QStringLiteral(R"(<AdaptationSet contentType="text"><Representation id="t">
            <SegmentTemplate duration="10" media="$Number$"/></Representation></AdaptationSet>)"),
         kNewYear + 45,
         2,
         QStringLiteral("1767225620+10 http://media.test/shows/ep1/176722563"),
         QStringLiteral("1767225630+10 http://media.test/shows/ep1/176722564")},
        {"a period that starts at a large offset",
         yearOld + QStringLiteral(R"( timeShiftBufferDepth="PT30S")"),
         QStringLiteral(R"(start="PT6462826.784S")"),
         QStringLiteral(R"(<AdaptationSet contentType="text"><Representation id="t">
            <SegmentTemplate duration="2" media="$Number$"/></Representation></AdaptationSet>)"),
         kNewYear, 15, QStringLiteral("31535968.784+2 http://media.test/shows/ep1/12536572"),
         QStringLiteral("31535996.784+2 http://media.test/shows/ep1/12536586")},
        {"an open timeline without a time-shift buffer: the last minutes",
         since1970,
         {},
         QStringLiteral(R"(<AdaptationSet contentType="text"><Representation id="t">
            <SegmentTemplate media="$Time$"><SegmentTimeline><S t="0" d="10" r="-1"/></SegmentTimeline>
            </SegmentTemplate></Representation></AdaptationSet>)"),
         kNewYear + 5,
         std::size_t(DashManifest::kDefaultLiveWindow / 10),
         QStringLiteral("1767225300+10 http://media.test/shows/ep1/1767225300"),
         QStringLiteral("1767225590+10 http://media.test/shows/ep1/1767225590")},
        {"listed fragments far from zero on a 90 kHz time line, all as listed",
         yearOld + QStringLiteral(R"( timeShiftBufferDepth="PT60S")"),
         {},
         QStringLiteral(R"(<AdaptationSet contentType="text"><Representation id="t">
            <SegmentTemplate timescale="90000" media="$Time$"><SegmentTimeline>
            <S t="%1" d="180000" r="99"/></SegmentTimeline></SegmentTemplate></Representation></AdaptationSet>)")
             .arg(qint64(age - 200) * 90000),
         kNewYear,
         100,
         QStringLiteral("31535800+2 http://media.test/shows/ep1/%1").arg(qint64(age - 200) * 90000),
         QStringLiteral("31535998+2 http://media.test/shows/ep1/%1").arg(qint64(age - 2) * 90000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FragmentList fragments =
            fragmentsOf(readOK(mpd(c.attributes, c.adaptationSet, c.periodAttributes), c.now));
        EXPECT_EQ(fragments.size(), c.count);
        // An empty list has already failed the count check, and front and back may not be called
        // on it.
        if (fragments.empty())
            continue;
        EXPECT_EQ(urls({fragments.front()}).toStdString(), c.first.toStdString());
        EXPECT_EQ(urls({fragments.back()}).toStdString(), c.last.toStdString());
    }
}

// A window longer than maxFragments is no error for a live stream: the oldest fragments are left
// out. Fifty of 10 s cover the last 500 s, up to the one that starts at kNewYear - 10 and is just
// complete.
TEST(DashManifest, ALongTimeShiftBufferKeepsItsLatestFragments) {
    DashManifest::Limits limits;
    limits.maxFragments = 50;
    for (const char* segments : {R"(<SegmentTemplate duration="10" media="$Number$"/>)",
                                 R"(<SegmentTemplate media="$Number$"><SegmentTimeline>
                                    <S t="0" d="10" r="-1"/></SegmentTimeline></SegmentTemplate>)"}) {
        SCOPED_TRACE(segments);
        Error error;
        const std::optional<DashManifest> manifest = DashManifest::read(
            mpd(QStringLiteral(R"(type="dynamic" availabilityStartTime="1970-01-01T00:00:00Z"
                                  timeShiftBufferDepth="P1Y")"),
                QStringLiteral(R"(<AdaptationSet contentType="text"><Representation id="t">%1
                                  </Representation></AdaptationSet>)")
                    .arg(QLatin1String(segments))),
            kURL, kNewYear, &error, limits);
        ASSERT_TRUE(manifest.has_value()) << error.localizedDescription().toStdString();
        const FragmentList fragments = fragmentsOf(*manifest);
        // Fatal, as front and back follow. The starts are whole seconds, which a double holds
        // exactly, so EXPECT_EQ will do.
        ASSERT_EQ(fragments.size(), 50u);
        EXPECT_EQ(fragments.back().startTime(), kNewYear - 10);
        EXPECT_EQ(fragments.front().startTime(), kNewYear - 500);
    }
}

TEST(DashManifest, TooManyFragmentsAreCountedAndRefusedBeforeAnyIsMade) {
    // Year-long windows of one-second fragments, each representation at its own bound: refused
    // by their count alone, which names how far the reading got (the fifth representation), not
    // after making the 400,000 that fit.
    const auto yearLong = [](const QString& segments, int sets, int representations) {
        QString body;
        for (int s = 0; s < sets; ++s) {
            body +=
                QStringLiteral(R"(<AdaptationSet id="%1" contentType="video">)").arg(s) + segments;
            for (int r = 0; r < representations; ++r)
                body += QStringLiteral(R"(<Representation id="v%1-%2"/>)").arg(s).arg(r);
            body += QStringLiteral("</AdaptationSet>");
        }
        return mpd(QStringLiteral(R"(type="dynamic" availabilityStartTime="2025-01-01T00:00:00Z"
                                      timeShiftBufferDepth="P1Y")"),
                   body);
    };
    const QString numbered =
        QStringLiteral(R"(<SegmentTemplate duration="1" media="$RepresentationID$/$Number$"/>)");
    const QString timeline = QStringLiteral(
        R"(<SegmentTemplate media="$Time$"><SegmentTimeline><S t="0" d="1" r="-1"/>
           </SegmentTimeline></SegmentTemplate>)");
    struct Case {
        const char* what;
        QByteArray xml;
        const char* reached;
    };
    // A year holds 31536000 one-second fragments, but the bound of a single list brings each
    // representation to 100000. The running total covers the whole manifest and does not start
    // again with a set: in set 0 it reaches 500000 at the fifth representation, v0-4, and with one
    // representation to a set it does so at v4-0.
    const Case cases[] = {
        {"64 x 64 numbered", yearLong(numbered, 64, 64),
         "500000 fragments up to representation v0-4"},
        {"64 x 64 on a timeline", yearLong(timeline, 64, 64),
         "500000 fragments up to representation v0-4"},
        {"64 sets of one", yearLong(numbered, 64, 1), "500000 fragments up to representation v4-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Error error;
        EXPECT_FALSE(DashManifest::read(c.xml, kURL, kNewYear, &error).has_value());
        EXPECT_EQ(error.code(), MediaPlayerErrorManifestInvalid);
        EXPECT_TRUE(error.localizedDescription().contains(QLatin1String(c.reached)))
            << error.localizedDescription().toStdString();
    }
    // Four of them are the most a manifest may hold.
    const DashManifest largest = readOK(yearLong(numbered, 1, 4));
    // With four, no list is shortened to make room for the others.
    for (const DashManifest::Representation& rep : largest.adaptationSets[0].representations)
        EXPECT_EQ(qint64(rep.fragments.size()), DashManifest::Limits().maxFragments);
}

// Tokyo is nine hours ahead of UTC, so a start taken as local time would come out as 15:00 UTC on
// the day before and shift the whole live window.
TEST(DashManifest, DatesWithoutAZoneAreUTC) {
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", "Asia/Tokyo");
    // Makes the C library take up the new TZ; without it local time could still follow the old
    // zone.
    tzset();
    const DashManifest manifest =
        readOK(mpd(QStringLiteral(R"(type="dynamic" availabilityStartTime="2026-01-01T00:00:00"
                          publishTime="2026-01-01T00:00:40.5" timeShiftBufferDepth="PT10S")"),
                   QStringLiteral(R"(<AdaptationSet contentType="text"><Representation id="t">
                          <SegmentTemplate duration="10" media="$Number$"/></Representation></AdaptationSet>)")),
               kNewYear + 45);
    // qgetenv gives a null array for a variable that was not set, so it is removed again instead
    // of being set to nothing. The zone goes back before the checks, so that later tests do not
    // run in Tokyo time.
    if (oldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    tzset();
    EXPECT_EQ(manifest.availabilityStartTime.toSecsSinceEpoch(), qint64(kNewYear));
    EXPECT_EQ(manifest.publishTime.toMSecsSinceEpoch(), qint64(kNewYear) * 1000 + 40500);
    // At 45 s the 10 s window opens at 35: the fourth segment, from 30 to 40, reaches into it, and
    // the fifth is not complete.
    EXPECT_EQ(urls(fragmentsOf(manifest)).toStdString(), "30+10 http://media.test/shows/ep1/4");
    // With a zone it is that zone's time.
    const DashManifest zoned =
        readOK(mpd(QStringLiteral(R"(availabilityStartTime="2026-01-01T09:00:00+09:00")"),
                   QStringLiteral(R"(<AdaptationSet contentType="text"/>)")));
    EXPECT_EQ(zoned.availabilityStartTime.toSecsSinceEpoch(), qint64(kNewYear));
}

// Written out in full, as mpd has no place for a BaseURL beside the Period.
TEST(DashManifest, PresentationTimes) {
    const DashManifest manifest = readOK(QByteArrayLiteral(R"(<MPD type="dynamic"
        availabilityStartTime="2026-01-01T00:00:00Z" minimumUpdatePeriod="PT2S" timeShiftBufferDepth="PT1M"
        suggestedPresentationDelay="PT10S" maxSegmentDuration="PT8S"><BaseURL>http://cdn.test/live/</BaseURL>
        <Period start="PT5S"><AdaptationSet contentType="video"><Representation id="v">
        <SegmentTemplate duration="8" media="v$Number$.m4s" initialization="v-init.mp4"/></Representation>
        </AdaptationSet></Period></MPD>)"),
                                         kNewYear + 30);
    EXPECT_TRUE(manifest.dynamic);
    EXPECT_EQ(manifest.minimumUpdatePeriod, 2);
    EXPECT_EQ(manifest.timeShiftBufferDepth, 60);
    EXPECT_EQ(manifest.suggestedPresentationDelay, 10);
    EXPECT_EQ(manifest.periodStart, 5);
    EXPECT_EQ(manifest.availabilityStartTime.toSecsSinceEpoch(), qint64(kNewYear));
    const DashManifest::Representation& rep =
        manifest.adaptationSets.front().representations.front();
    EXPECT_EQ(rep.initializationURL.toString(), QStringLiteral("http://cdn.test/live/v-init.mp4"));
    // The period starts at 5 s, so at 30 s its own clock shows 25, enough for three complete
    // segments of 8 s. Their numbers count from 1 within the period, while their starts have the 5
    // s added: 5, 13 and 21. The 60 s window reaches back beyond the start and cuts nothing.
    EXPECT_EQ(urls(rep.fragments),
              QStringLiteral("5+8 http://cdn.test/live/v1.m4s | 13+8 http://cdn.test/live/v2.m4s | "
                             "21+8 http://cdn.test/live/v3.m4s"));
}

TEST(DashManifest, BadInputIsRefused) {
    // r=5000000 asks for 5000001 fragments. The presentation lasts 10 s, yet the count is refused
    // and not cut down to the ten that would fit.
    const QByteArray tooLong =
        mpd(QStringLiteral(R"(mediaPresentationDuration="PT10S")"),
            QStringLiteral(R"(<AdaptationSet contentType="text"><Representation id="t">
        <SegmentTemplate media="$Number$"><SegmentTimeline><S t="0" d="1" r="5000000"/></SegmentTimeline>
        </SegmentTemplate></Representation></AdaptationSet>)"));
    // Each representation within its own bound, together far beyond any real manifest.
    QString many;
    // r=99999 makes 100000 fragments of 1 s for each of the five, 500000 together. The 30 h given
    // below are 108000 s, so the end of the presentation shortens none of them.
    for (int i = 0; i < 5; ++i)
        many += QStringLiteral(
                    R"(<Representation id="r%1"><SegmentTemplate media="$Number$"><SegmentTimeline>
            <S t="0" d="1" r="99999"/></SegmentTimeline></SegmentTemplate></Representation>)")
                    .arg(i);
    const QByteArray tooMany = mpd(QStringLiteral(R"(mediaPresentationDuration="PT30H")"),
                                   QStringLiteral("<AdaptationSet>%1</AdaptationSet>").arg(many));
    struct Case {
        const char* what;
        QByteArray xml;
        MediaPlayerErrorCode code;
    };
    // The default gives a length of 10 s, so that a case about something else is not refused for
    // want of one.
    const auto text = [](const char* set,
                         const char* attributes = R"(mediaPresentationDuration="PT10S")") {
        return mpd(QString::fromUtf8(attributes), QString::fromUtf8(set));
    };
    // ManifestInvalid is for text that cannot be parsed, values out of range and counts over a
    // bound. ManifestUnsupported is for a readable manifest that lacks something needed: a period,
    // a set, a live start time, segment timing, or an end for an open repeat. The tiny segments
    // show the scale: 10 h in steps of 1/1000 s would be 36000000 fragments. The entity case would
    // expand to just 80 characters, so it is not refused for its size.
    const Case cases[] = {
        {"not XML", "this is no manifest", MediaPlayerErrorManifestInvalid},
        {"empty", "", MediaPlayerErrorManifestInvalid},
        {"cut off", "<MPD type=\"static\"><Period><AdaptationSet", MediaPlayerErrorManifestInvalid},
        {"another document", "<html><body/></html>", MediaPlayerErrorManifestInvalid},
        {"no period", "<MPD type=\"static\"/>", MediaPlayerErrorManifestUnsupported},
        {"no adaptation set", text(""), MediaPlayerErrorManifestUnsupported},
        {"unknown type", text("<AdaptationSet/>", R"(type="sometimes")"),
         MediaPlayerErrorManifestInvalid},
        {"negative duration", text("<AdaptationSet/>", R"(mediaPresentationDuration="-PT5S")"),
         MediaPlayerErrorManifestInvalid},
        {"huge duration", text("<AdaptationSet/>", R"(mediaPresentationDuration="P99999Y")"),
         MediaPlayerErrorManifestInvalid},
        {"live without a start", text("<AdaptationSet/>", R"(type="dynamic")"),
         MediaPlayerErrorManifestUnsupported},
        {"bad start date",
         text("<AdaptationSet/>", R"(type="dynamic" availabilityStartTime="soon")"),
         MediaPlayerErrorManifestInvalid},
        {"r in the millions", tooLong, MediaPlayerErrorManifestInvalid},
        {"too many fragments together", tooMany, MediaPlayerErrorManifestInvalid},
        {"a tiny segment duration over a long presentation",
         text(
             R"(<AdaptationSet><Representation id="t"><SegmentTemplate timescale="1000" duration="1" media="$Number$"/>
                 </Representation></AdaptationSet>)",
             R"(mediaPresentationDuration="PT10H")"),
         MediaPlayerErrorManifestInvalid},
        {"timescale 0",
         text(
             R"(<AdaptationSet><Representation id="t"><SegmentTemplate timescale="0" duration="1" media="$Number$"/>
                 </Representation></AdaptationSet>)"),
         MediaPlayerErrorManifestInvalid},
        {"negative start number",
         text(
             R"(<AdaptationSet><Representation id="t"><SegmentTemplate duration="1" startNumber="-3" media="$Number$"/>
                 </Representation></AdaptationSet>)"),
         MediaPlayerErrorManifestInvalid},
        {"no timeline",
         text(
             R"(<AdaptationSet><Representation id="t"><SegmentTemplate media="$Number$.m4s"/></Representation></AdaptationSet>)"),
         MediaPlayerErrorManifestUnsupported},
        {"timeline entry without d",
         text(
             R"(<AdaptationSet><Representation id="t"><SegmentTemplate media="$Time$"><SegmentTimeline><S t="0"/>
                 </SegmentTimeline></SegmentTemplate></Representation></AdaptationSet>)"),
         MediaPlayerErrorManifestInvalid},
        {"open-ended repeat without a length",
         text(
             R"(<AdaptationSet><Representation id="t"><SegmentTemplate media="$Time$"><SegmentTimeline><S t="0" d="1" r="-1"/>
                 </SegmentTimeline></SegmentTemplate></Representation></AdaptationSet>)",
             R"(type="static")"),
         MediaPlayerErrorManifestUnsupported},
        {"entities",
         R"(<?xml version="1.0"?><!DOCTYPE MPD [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>
            <MPD><Period><AdaptationSet label="&b;"/></Period></MPD>)",
         MediaPlayerErrorManifestInvalid},
        {"too large", QByteArray(5 * 1024 * 1024, ' ') + text("<AdaptationSet/>"),
         MediaPlayerErrorManifestInvalid},
    };
    for (const Case& c : cases) {
        // A fresh Error for each row, so that a code left by the row before cannot pass for this
        // one's.
        Error error;
        EXPECT_FALSE(DashManifest::read(c.xml, kURL, kNewYear, &error).has_value()) << c.what;
        EXPECT_EQ(error.domain(), MediaPlayerErrorDomain) << c.what;
        EXPECT_EQ(error.code(), c.code) << c.what;
        EXPECT_FALSE(error.localizedDescription().isEmpty()) << c.what;
    }
}

TEST(DashManifest, OuterSegmentInformationCountsForEachRepresentation) {
    // Each representation reads the period's long timeline again, though a short period keeps
    // one fragment of it.
    QString timeline;
    for (int i = 0; i < 200; ++i)
        timeline += QStringLiteral(R"(<S t="%1" d="1"/>)").arg(i);
    QString representations;
    for (int i = 0; i < 10; ++i)
        representations += QStringLiteral(R"(<Representation id="r%1"/>)").arg(i);
    const QByteArray xml =
        mpd(QStringLiteral(R"(mediaPresentationDuration="PT1S")"),
            QStringLiteral(R"(<SegmentTemplate media="$Time$"><SegmentTimeline>%1</SegmentTimeline>
                              </SegmentTemplate><AdaptationSet>%2</AdaptationSet>)")
                .arg(timeline, representations));
    DashManifest::Limits limits;
    // The timeline has 200 entries and ten representations inherit it, so reading comes to 2000,
    // although just ten fragments would be kept. A limit of 1000 is used up by the fifth
    // representation and passed by the sixth.
    limits.maxTotalFragments = 1000;
    Error error;
    EXPECT_FALSE(DashManifest::read(xml, kURL, kNewYear, &error, limits).has_value());
    EXPECT_EQ(error.code(), MediaPlayerErrorManifestInvalid);
    // Exactly the amount read, which shows that a total equal to the limit is still allowed.
    limits.maxTotalFragments = 2000;
    const std::optional<DashManifest> manifest =
        DashManifest::read(xml, kURL, kNewYear, &error, limits);
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(manifest->adaptationSets[0].representations[9].fragments.size(), 1u);
}

TEST(DashManifest, Durations) {
    struct Case {
        const char* text;
        double seconds; // NAN: refused
    };
    // Each part is worth its unit: PT2M24.0S is 2 times 60 plus 24, or 144, and P1DT1S is 86400
    // plus 1. Refused are a minus sign, P or PT with nothing after it, a missing P, and a number
    // without a unit, as the 5 in PT1S5.
    const Case cases[] = {
        {"PT2M24.0S", 144}, {"PT0S", 0},    {"PT1H", 3600}, {"P1DT1S", 86401},
        {"PT1.5S", 1.5},    {"PT10M", 600}, {"-PT1S", NAN}, {"P", NAN},
        {"PT", NAN},        {"1S", NAN},    {"PT1S5", NAN}, {"", NAN},
    };
    for (const Case& c : cases) {
        const std::optional<double> value =
            DashManifest::parseDuration(QString::fromLatin1(c.text));
        // NAN equals nothing, itself included, so refused rows need a check of their own. In the
        // other rows value_or(-1) makes a wrongly refused text fail, as no row expects -1.
        if (std::isnan(c.seconds))
            EXPECT_FALSE(value.has_value()) << c.text;
        else
            EXPECT_EQ(value.value_or(-1), c.seconds) << c.text;
    }
}

TEST(DashManifest, Templates) {
    struct Case {
        const char* pattern;
        const char* expanded;
    };
    // The rows are expanded with id v1, number 42, time 9000 and bandwidth 128000. %05d pads the
    // number with zeros to five digits. Two dollar signs stand for one, so cost$$$Number$ is read
    // as cost, a dollar sign and then 42. An unknown name between dollar signs stays as written.
    const Case cases[] = {
        {"$RepresentationID$/$Number$.m4s", "v1/42.m4s"},
        {"seg-$Number%05d$.m4s", "seg-00042.m4s"},
        {"$Time$-$Bandwidth$", "9000-128000"},
        {"cost$$$Number$", "cost$42"},
        {"$Unknown$", "$Unknown$"},
        {"plain.ttml", "plain.ttml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DashManifest::expandTemplate(QString::fromLatin1(c.pattern), QStringLiteral("v1"),
                                               42, 9000, 128000),
                  QLatin1String(c.expanded));
}

TEST(DashManifest, CopyForTheDecoderHasNoTextStreams) {
    const QByteArray original =
        mpd(QStringLiteral(R"(type="static" mediaPresentationDuration="PT8S")"), QStringLiteral(R"(
        <AdaptationSet contentType="video"><Representation id="v"><SegmentTemplate duration="8" media="v$Number$"/></Representation></AdaptationSet>
        <AdaptationSet mimeType="application/ttml+xml"><Representation id="t"/></AdaptationSet>
        <AdaptationSet contentType="audio"><Representation id="a"><SegmentTemplate duration="8" media="a$Number$"/></Representation></AdaptationSet>)"));
    // The URL goes in because the copy may be read from another place, where its names still have
    // to mean the original's folder.
    const std::optional<QByteArray> copy = DashManifest::withoutTextStreams(original, kURL);
    ASSERT_TRUE(copy.has_value());
    // Read back from elsewhere, it names the same segments.
    const DashManifest read = readOK(*copy);
    // Three sets went in. The text one stood in the middle, so the types below also show that the
    // other two keep their order.
    ASSERT_EQ(read.adaptationSets.size(), 2u);
    EXPECT_EQ(read.adaptationSets[0].type, MediaStreamTypeVideo);
    EXPECT_EQ(read.adaptationSets[1].type, MediaStreamTypeAudio);
    Error error;
    // Read under a file URL, relative names would resolve to that folder unless the copy carries
    // an absolute base.
    const std::optional<DashManifest> elsewhere = DashManifest::read(
        *copy, QUrl(QStringLiteral("file:///tmp/x/manifest.mpd")), kNewYear, &error);
    ASSERT_TRUE(elsewhere.has_value());
    // One 8 s segment fills the 8 s presentation and numbers start at 1 by default, hence v1.
    EXPECT_EQ(elsewhere->adaptationSets[0].representations[0].fragments.at(0).url().toString(),
              QStringLiteral("http://media.test/shows/ep1/v1"));

    const QByteArray noText =
        mpd(QString(), QStringLiteral(R"(<AdaptationSet contentType="video"/>)"));
    // With no text stream to take out, the result equals the input byte for byte.
    EXPECT_EQ(DashManifest::withoutTextStreams(noText, kURL), noText);
    EXPECT_FALSE(DashManifest::withoutTextStreams("not xml", kURL).has_value());
}
